// The game's audio hears every sound moment of the fight through the match's hook, by the sound's name from the
// data, whatever the stored "Sound" holds (which only the audio honours).
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/audio/Audio.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Projectile.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;

TEST(CombatSoundHook, EveryMomentReachesTheAudioHookByNameAndWhere) {
  CombatFixture f(1);
  ASSERT_TRUE(f.Start({"Ann"}, {"Rex"}));
  f.Place(0, "Ann", {-12.0f, -7.1f});
  f.Place(0, "Rex", {-20.0f, -7.1f});
  f.controls(0).input.aimPoint = Engine::Vec2(-2.0f, -7.0f);  // the low wall at x -1
  f.Step(30);
  f.peer(0).prefs().SetInt(StoredKeys::kSound, 0);
  const int played = f.peer(0).audio().playedCount();
  std::set<std::pair<CombatSound, std::string>> heard;
  std::vector<Engine::Vec3> where;
  f.gm(0).combat.combatSound = [&](CombatSound kind, const std::string& sound, Engine::Vec3 at) {
    heard.insert({kind, sound});
    where.push_back(at);
  };
  PlayerController& ann = *f.Combatant(0, "Ann");

  f.controls(0).input.shootingplayer = true;  // a pistol shot into the wall
  f.Step(30);
  ann.curWeapon->curAmmo = 0;  // then a dry pull, the gauge full
  ann.curWeapon->curFR = 1.0f;
  f.controls(0).input.shootingplayer = false;
  f.Step(1);
  f.controls(0).input.shootingplayer = true;
  f.Step(5);
  f.controls(0).input.shootingplayer = false;
  ann.curMeleeAttackRate = 1.0f;
  f.On(0, [&] { ann.OwnerMeleeAttack(); });
  ASSERT_NE(f.Launch(0, "Ann", "Rocket", {-6.0f, -6.0f}, 0.0f, 30.0f), nullptr);
  f.On(0, [&] {
    static_cast<GameApplication&>(f.peer(0)).net().Instantiate("Grenade", {-8.0f, -5.0f, 0.0f}, {1, 0, 0, 0},
                                                               {Engine::Vec2(0.0f, -3.0f), std::string("Ann")});
  });
  f.Step(4 * 60);

  const std::set<std::pair<CombatSound, std::string>> expected{
      {CombatSound::Shot, "shot-pistol"},       {CombatSound::Impact, "impact"},
      {CombatSound::DryClick, "dry-click"},     {CombatSound::MeleeSwing, "melee-swing"},
      {CombatSound::Blast, "explosion"},        {CombatSound::GrenadeBounce, "grenade-bounce"},
      {CombatSound::GrenadeBlast, "explosion"}};
  EXPECT_EQ(heard, expected);
  for (const Engine::Vec3& at : where) {
    EXPECT_TRUE(at.x > -14.0f && at.x < 0.0f && at.y > -9.0f && at.y < -3.0f) << at.x << ", " << at.y;
  }
  EXPECT_EQ(f.peer(0).audio().playedCount(), played) << "with the sound off nothing plays on the engine's audio";
}

}  // namespace
}  // namespace Orvane
