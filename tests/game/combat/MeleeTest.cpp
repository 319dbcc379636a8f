// Melee: two attackers facing each other in range both hit, an attacker never hits itself, the box reaches
// forward in the facing direction, invulnerable combatants are skipped, and a swing on a peer that does not
// control the attacker only shows: it sends nothing. A swing that hits sounds the hit where it was decided.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/MeleeWeaponController.h"
#include "game/combat/PlayerController.h"
#include "game/session/MatchProtocol.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

constexpr float kStanding = -7.1f;

class MeleeSwings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start({"Ann", "Bo"}, {"Rex"}));
    f.Place(0, "Ann", {-12.0f, kStanding});
    f.Place(1, "Bo", {-11.0f, kStanding});
    f.Place(0, "Rex", {-20.0f, kStanding});
    // Face each other: Ann aims right, Bo left.
    f.controls(0).input.aimPoint = Engine::Vec2(0.0f, kStanding);
    f.controls(1).input.aimPoint = Engine::Vec2(-30.0f, kStanding);
    f.Step(40);
  }
  void Swing(size_t peer, const std::string& name) {
    PlayerController& attacker = *f.Combatant(peer, name);
    attacker.curMeleeAttackRate = 1.0f;
    f.On(peer, [&] { attacker.OwnerMeleeAttack(); });
  }
  int Hurts(const std::string& name) { return f.CallsOf(0, name, MatchProtocol::kHurt); }

  CombatFixture f{2};
};

TEST_F(MeleeSwings, TwoAttackersFacingEachOtherInRangeBothHitAndNeitherHitsItself) {
  const int ann = f.Combatant(0, "Ann")->health;
  const int bo = f.Combatant(0, "Bo")->health;
  const int damage = f.Combatant(0, "Ann")->meleeWeapon->damage;
  Swing(0, "Ann");
  Swing(1, "Bo");
  f.Step(20);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(f.Combatant(p, "Ann")->health, ann - damage) << "peer " << p;
    EXPECT_EQ(f.Combatant(p, "Bo")->health, bo - damage) << "peer " << p;
    EXPECT_EQ(f.Combatant(p, "Ann")->lastDamageDealer, "Bo");
    EXPECT_EQ(f.Combatant(p, "Bo")->lastDamageDealer, "Ann");
    EXPECT_EQ(f.Combatant(p, "Bo")->lastDamageWeapon, "melee") << "peer " << p;
  }
  EXPECT_EQ(Hurts("Ann"), 1);
  EXPECT_EQ(Hurts("Bo"), 1);
  EXPECT_EQ(Hurts("Rex"), 0);
}

TEST_F(MeleeSwings, TheBoxReachesForwardOnlyAndSkipsTheInvulnerable) {
  // Facing away from Bo, Ann's box is on her other side.
  f.controls(0).input.aimPoint = Engine::Vec2(-30.0f, kStanding);
  f.Step(5);
  Swing(0, "Ann");
  f.Step(20);
  EXPECT_EQ(Hurts("Bo"), 0);
  f.controls(0).input.aimPoint = Engine::Vec2(0.0f, kStanding);
  f.Step(5);
  f.Combatant(0, "Bo")->curInvulnerability = -10.0f;  // Ann's peer's copy of Bo is still shielded
  Swing(0, "Ann");
  f.Step(20);
  EXPECT_EQ(Hurts("Bo"), 0);
}

TEST_F(MeleeSwings, ASwingOnAPeerThatDoesNotControlTheAttackerOnlyShows) {
  // Peer 1 runs Ann's swing as a copy: it plays the swing but sends nothing, though Bo is in its box.
  PlayerController& annOnBo = *f.Combatant(1, "Ann");
  f.On(1, [&] { annOnBo.MeleeAttack(); });
  f.Step(2);  // the swing's state machine steps late in the frame, the blade counts from the next
  EXPECT_TRUE(annOnBo.meleeWeapon->isAttacking) << "the blade shows";
  EXPECT_EQ(annOnBo.meleeWeapon->ourPlayer, &annOnBo);
  f.Step(30);
  EXPECT_FALSE(annOnBo.meleeWeapon->isAttacking) << "and goes when the swing has played";
  EXPECT_EQ(f.CallsOf(1, "Bo", MatchProtocol::kHurt), 0);
  EXPECT_EQ(Hurts("Bo"), 0);
}

// The attacker's peer alone knows of the hit; each copy hears the swing, and the victim's peer the hurt.
TEST_F(MeleeSwings, AHitSoundsOnceOnTheAttackersPeerAndAMissNotAtAll) {
  const auto played = [&](size_t peer, const std::string& name) { return f.Played(peer, name); };
  for (size_t p = 0; p < 2; ++p) f.peer(p).prefs().SetInt(StoredKeys::kSound, 1);
  const std::vector<std::string> hit = f.Combatant(0, "Ann")->meleeWeapon->hitSFX;
  ASSERT_EQ(hit.size(), 1u);
  const std::vector<std::string> swing = f.Combatant(0, "Ann")->meleeWeapon->attackSFX;
  ASSERT_EQ(swing.size(), 1u);
  ASSERT_NE(hit[0], swing[0]);

  Swing(0, "Ann");
  f.Step(20);
  ASSERT_EQ(Hurts("Bo"), 1);
  EXPECT_EQ(played(0, hit[0]), 1);
  EXPECT_EQ(played(1, hit[0]), 0);
  EXPECT_EQ(played(0, swing[0]), 1);
  EXPECT_EQ(played(1, swing[0]), 1);

  f.controls(0).input.aimPoint = Engine::Vec2(-30.0f, kStanding);  // away from Bo: a swing at the air
  f.Step(5);
  Swing(0, "Ann");
  f.Step(20);
  EXPECT_EQ(Hurts("Bo"), 1);
  EXPECT_EQ(played(0, swing[0]), 2);
  EXPECT_EQ(played(0, hit[0]), 1) << "a miss makes no hit sound";
}

TEST_F(MeleeSwings, TheGunIsHiddenWhileTheBladeShows) {
  PlayerController& ann = *f.Combatant(0, "Ann");
  Swing(0, "Ann");
  f.Step(3);
  EXPECT_FALSE(ann.weaponHandler->object().activeSelf());
  f.Step(30);
  EXPECT_TRUE(ann.weaponHandler->object().activeSelf());
}

}  // namespace
}  // namespace Orvane
