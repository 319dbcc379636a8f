// While the local player's pause menu is open its combatant neither fires, strikes nor throws, whatever its
// controls hold; the bots its peer runs fight on behind the menu; closed again, the player fights as before.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/session/MatchProtocol.h"
#include "game/ui/PauseMenu.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;

class PausedFight : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start({"Ann"}, {"Rex"}));
    ann = f.Combatant(0, "Ann");
    rex = f.Combatant(0, "Rex");
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(rex, nullptr);
    ASSERT_NE(ann->curWeapon, nullptr);
    ASSERT_NE(rex->curWeapon, nullptr);
    // Apart on the first map's floor, each aiming into the open.
    f.Place(0, "Ann", {-12.0f, -7.0f});
    f.Place(0, "Rex", {12.0f, -7.0f});
    f.controls(0).input.aimPoint = Engine::Vec2(-2.0f, -7.0f);
    f.Step(30);
    menu = f.On(0, [&] { return f.peer(0).scene().FindObjectOfType<PauseMenu>(); });
    ASSERT_NE(menu, nullptr);
  }

  /// `frames` frames with Ann's controls holding fire and pressing melee and grenade in each, her gauges full.
  void HoldEverything(int frames) {
    for (int i = 0; i < frames; ++i) {
      ann->curMeleeAttackRate = 1.0f;
      f.controls(0).input.shootingplayer = true;
      f.controls(0).input.meleePressed = true;
      f.controls(0).input.grenadePressed = true;
      rex->shooting = true;
      f.Step(1);
    }
    f.controls(0).input = {};
    rex->shooting = false;
    f.Step(10);  // the calls sent in the last frame arrive
  }
  int Calls(const char* name, const char* method) { return f.CallsOf(0, name, method); }

  CombatFixture f{1};
  PlayerController* ann = nullptr;
  PlayerController* rex = nullptr;
  PauseMenu* menu = nullptr;
};

TEST_F(PausedFight, TheLocalCombatantNeitherFiresStrikesNorThrowsWhileTheMenuIsOpen) {
  ann->curGrenadeCount = 2;
  const int ammo = ann->curWeapon->curAmmo;
  const int rexShots = Calls("Rex", MatchProtocol::kShoot);
  f.On(0, [&] { menu->ShowMenu(true); });
  HoldEverything(60);
  ASSERT_TRUE(menu->isMenuShown());
  EXPECT_EQ(Calls("Ann", MatchProtocol::kShoot), 0);
  EXPECT_EQ(Calls("Ann", "MeleeAttack"), 0);
  EXPECT_EQ(Calls("Ann", "ThrowGrenade"), 0);
  EXPECT_EQ(ann->curWeapon->curAmmo, ammo);
  EXPECT_EQ(ann->curGrenadeCount, 2);
  EXPECT_GT(Calls("Rex", MatchProtocol::kShoot), rexShots) << "the bot this peer runs fights on";

  f.On(0, [&] { menu->ShowMenu(false); });
  HoldEverything(60);
  EXPECT_GT(Calls("Ann", MatchProtocol::kShoot), 0);
  EXPECT_LT(ann->curWeapon->curAmmo, ammo);
  EXPECT_GT(Calls("Ann", "MeleeAttack"), 0);
  EXPECT_EQ(Calls("Ann", "ThrowGrenade"), 2) << "one throw a press while grenades last";
  EXPECT_EQ(ann->curGrenadeCount, 0);
}

}  // namespace
}  // namespace Orvane
