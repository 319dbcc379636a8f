// The combatant's per-frame step and actions: aiming and facing with keyboard and touch, the pause menu,
// emotes, melee, grenades, shots, jumps, and what a copy or a bot does not count.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/CombatantLayout.h"
#include "game/combat/MeleeWeaponController.h"
#include "game/combat/Weapon.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/session/NetworkView.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

// The position in this list is the peer index used throughout: Ann plays on peer 0 and Bo on peer
// 1.
const std::vector<std::string> kHumans{"Ann", "Bo"};

// The turn of the weapon holder about z, in degrees. It can be near 180 or near -180 for the same
// direction, so a test of a leftward angle compares the absolute value.
float AimAngle(const PlayerController& combatant) { return Engine::Mathf::EulerZ(combatant.weaponHandler->rotation()); }

class PlayerControllerActions : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests can use `ann` without
  // checking it again.
  void SetUp() override {
    ASSERT_TRUE(f.Start(kHumans));
    ann = f.Combatant(0, "Ann");
    ASSERT_NE(ann, nullptr);
    // On the first map's floor with room above, and Bo on a platform away from her.
    f.Place(0, "Ann", {-8.5f, -7.0f});
    f.Place(1, "Bo", {15.0f, -1.5f});
    // Half a second at 60 frames per second, so that both combatants come to rest and the
    // placement reaches the other peer before a test starts.
    f.Step(30);
  }
  CombatFixture f{2};
  // Points at the combatant on Ann's own peer, which the fixture's scene owns.
  PlayerController* ann = nullptr;
};

TEST_F(PlayerControllerActions, HeldLeftWinsOverAMouseToTheRightAndTheWeaponStillPointsAtIt) {
  // Six units right and 0.1 up is an aim of about one degree, inside the tolerance of 3 degrees
  // around 0.
  f.controls(0).input.aimPoint = PositionOf(*ann) + Engine::Vec2(6, 0.1f);
  f.Step(5);
  EXPECT_EQ(ann->transform().localScale().x, 1.0f) << "without input the aim decides";
  EXPECT_NEAR(AimAngle(*ann), 0.0f, 3.0f);

  f.controls(0).input.horizontalRaw = -1;
  // The aim is set again from her present position, so it is still to her right when the key pulls
  // left. Key and aim must disagree, or the test could not tell which of them decides the facing.
  f.controls(0).input.aimPoint = PositionOf(*ann) + Engine::Vec2(6, 0.1f);
  f.Step(1);
  EXPECT_EQ(ann->x, -1);
  EXPECT_EQ(ann->transform().localScale().x, -1.0f);
  EXPECT_NEAR(std::fabs(AimAngle(*ann)), 180.0f, 3.0f) << "180 added to an aim to the right";
  EXPECT_FLOAT_EQ(ann->mousePos.x, f.controls(0).input.aimPoint->x);

  // Another peer's copy faces by the streamed aim: to the right.
  ASSERT_TRUE(f.StepUntil([&] { return f.Combatant(1, "Ann")->xInput == -1.0f; }, 60));
  // The wait above proves that the leftward input has reached the copy, so a copy still facing
  // right is following the aim and not merely lagging behind.
  f.Step(30);
  EXPECT_EQ(f.Combatant(1, "Ann")->transform().localScale().x, 1.0f);
}

TEST_F(PlayerControllerActions, TouchAimWithTheStickCentredIsTheCombatantsOwnXAtTheWeaponsHeight) {
  // Each peer has its own GameManager, so the flag is set on both.
  for (size_t p = 0; p < 2; ++p) f.gm(p).useMobileControls = true;
  f.Step(2);
  const Engine::Vec3 holder = ann->weaponHandler->position();
  EXPECT_FLOAT_EQ(ann->mousePos.x, ann->transform().position().x);
  EXPECT_FLOAT_EQ(ann->mousePos.y, holder.y);

  // The stick vector (0.3, 0.4) has length 0.5 and normalises to (0.6, 0.8). The aim is offset by
  // that unit vector, x from the combatant and y from the weapon holder, however far the stick is
  // pushed.
  f.controls(0).input.aimX = 0.3f;
  f.controls(0).input.aimY = 0.4f;
  f.Step(1);
  EXPECT_NEAR(ann->mousePos.x, ann->transform().position().x + 0.6f, 1e-4f) << "one unit along the stick";
  EXPECT_NEAR(ann->mousePos.y, ann->weaponHandler->position().y + 0.8f, 1e-4f);

  // Touch mode moves by the smoothed values, not the raw ones.
  f.controls(0).input.horizontal = 0.5f;
  // The smoothed and raw values differ on purpose: movement input must take 0.5, while `x` still
  // shows the raw direction 1.
  f.controls(0).input.horizontalRaw = 1;
  f.Step(1);
  EXPECT_EQ(ann->xInput, 0.5f);
  EXPECT_EQ(ann->x, 1);
}

TEST_F(PlayerControllerActions, ThePauseMenuForcesTheHorizontalInputToZeroAndKeepsTheVertical) {
  f.controls(0).input.horizontalRaw = 1;
  f.controls(0).input.verticalRaw = 1;
  f.Step(10);
  ASSERT_EQ(ann->xInput, 1.0f);
  bool menu = true;
  // The hook reads `menu` by reference, so changing the local variable opens and closes the menu
  // without installing the hook again.
  f.gm(0).combat.isMenuShown = [&] { return menu; };
  const float before = PositionOf(*ann).y;
  f.Step(20);
  EXPECT_EQ(ann->xInput, 0.0f);
  EXPECT_EQ(ann->yInput, 1.0f);
  // The vertical input held since before the menu opened must still lift her by more than 2 units
  // in these 20 frames, a third of a second.
  EXPECT_GT(PositionOf(*ann).y, before + 2.0f) << "a rising combatant keeps rising";
  menu = false;
  f.Step(1);
  EXPECT_EQ(ann->xInput, 1.0f);
}

TEST_F(PlayerControllerActions, KeysOneToThreeInOneFrameSendThreeEmotesAndEachBubbleShowsTheFirst) {
  f.controls(0).input.emotePressed = {true, true, true};
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    // Three keys in one frame give exactly three calls over the 30 frames, so a press must count
    // once and not once per frame.
    EXPECT_EQ(f.CallsOf(p, "Ann", "Emote"), 3) << "peer " << p;
    ASSERT_NE(f.BubbleOf(p, "Ann"), nullptr);
    // The three calls arrive together, yet the bubble's list holds just emote 0: the later two do
    // not replace or extend what is showing.
    EXPECT_EQ(f.BubbleOf(p, "Ann")->shown, std::vector<int>{0}) << "peer " << p;
  }
}

TEST_F(PlayerControllerActions, AMeleePressJustUnderAFullGaugeSendsNothing) {
  f.MeleeOf(0, "Ann")->attackSpeed = 0.0f;  // the gauge stays where the test puts it
  // A melee attack needs a gauge of 1. At 0.99 the press is dropped and the gauge is left as it
  // was; at 1 the attack is sent and the gauge falls to 0.
  ann->curMeleeAttackRate = 0.99f;
  f.controls(0).input.meleePressed = true;
  f.Step(20);
  EXPECT_EQ(ann->curMeleeAttackRate, 0.99f);
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.CallsOf(p, "Ann", "MeleeAttack"), 0) << "peer " << p;

  ann->curMeleeAttackRate = 1.0f;
  // The press is set again for the second attempt, so that the attack cannot come from the one
  // made at 0.99.
  f.controls(0).input.meleePressed = true;
  f.Step(20);
  EXPECT_EQ(ann->curMeleeAttackRate, 0.0f);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(f.CallsOf(p, "Ann", "MeleeAttack"), 1) << "peer " << p;
    // Each peer's melee weapon must point at that peer's own copy of Ann, not at an object of
    // another scene.
    EXPECT_EQ(f.MeleeOf(p, "Ann")->ourPlayer, f.Combatant(p, "Ann")) << "peer " << p;
  }
}

TEST_F(PlayerControllerActions, TheGaugeAndTheStreakTimerRunOnlyOnTheControllingPeer) {
  PlayerController& annsCopy = *f.Combatant(1, "Ann");
  // Both copies start from equal values, so any difference afterwards comes from which peer runs
  // the timers.
  ann->curMeleeAttackRate = annsCopy.curMeleeAttackRate = 0.0f;
  ann->curMultikill = annsCopy.curMultikill = 2;
  ann->curMultikillDelay = annsCopy.curMultikillDelay = 0.1f;
  f.Step(30);  // 0.5 s at 4 attacks per second
  // Half a second at 4 per second would add 2, so the gauge has to stop at about 1. The tolerance
  // of 0.07 leaves room for one frame's gain, 4/60 or about 0.067.
  EXPECT_NEAR(ann->curMeleeAttackRate, 1.0f, 0.07f);
  // The delay of 0.1 s runs out after about six of the 30 frames, and the streak falls to 0 with
  // it.
  EXPECT_EQ(ann->curMultikill, 0);
  EXPECT_EQ(annsCopy.curMeleeAttackRate, 0.0f);
  EXPECT_EQ(annsCopy.curMultikill, 2);
  EXPECT_EQ(annsCopy.curMultikillDelay, 0.1f);
}

TEST_F(PlayerControllerActions, TheLastGrenadeIsThrownOnceAndFurtherPressesDoNothing) {
  ann->curGrenadeCount = 1;
  f.controls(0).input.grenadePressed = true;
  f.Step(20);
  // The second press meets a count of 0; it must neither send a call nor take the count below
  // zero.
  f.controls(0).input.grenadePressed = true;
  f.Step(20);
  EXPECT_EQ(ann->curGrenadeCount, 0);
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.CallsOf(p, "Ann", "ThrowGrenade"), 1) << "peer " << p;
  // Only the thrower's peer creates the grenade, with the throw impulse and the thrower's name.
  Engine::Object* grenade = f.peer(1).scene().Find("Grenade");
  ASSERT_NE(grenade, nullptr);
  // The grenade is looked up on Bo's peer, so its data has crossed the network. Element 0 is the
  // impulse and element 1 the thrower's name.
  const std::vector<Engine::Value>& data = grenade->GetComponent<NetworkView>()->instantiationData;
  std::string thrower;
  ASSERT_TRUE(Engine::ValueAs(data[1], thrower));
  EXPECT_EQ(thrower, "Ann");
  Engine::Vec2 impulse(0.0f);
  ASSERT_TRUE(Engine::ValueAs(data[0], impulse));
  EXPECT_GT(glm::length(impulse), 1.0f);
}

TEST_F(PlayerControllerActions, AShootMovesTheShootersCopyToTheCarriedPositionOnEveryPeer) {
  // Ann is not standing at the carried position but 1.5 units left of it, so the move the call
  // causes can be seen.
  const Engine::Vec2 carried = PositionOf(*ann) + Engine::Vec2(1.5f, 0.0f);
  const Engine::Vec3 aim(carried.x + 5, carried.y + 2, 0);
  f.Call(0, "Ann", "Shoot", Net::RpcTarget::All, {aim, carried});
  EXPECT_EQ(PositionOf(*ann), carried) << "the shooter's own peer runs the call at once";
  PlayerController& annsCopy = *f.Combatant(1, "Ann");
  const int full = f.WeaponOf(0, "Ann")->ammo;
  // The spent round shows that the call has run on Bo's peer; before that the copy's target and
  // aim would still be old.
  ASSERT_TRUE(f.StepUntil([&] { return f.WeaponOf(1, "Ann")->curAmmo == full - 1; }, 60));
  EXPECT_EQ(annsCopy.moveTo, carried) << "the carried position is the copy's target";
  EXPECT_EQ(annsCopy.nMousePos, aim);
  EXPECT_EQ(f.WeaponOf(0, "Ann")->curAmmo, full - 1);
  f.Step(10);  // the copy ends its glide there
  EXPECT_NEAR(glm::length(PositionOf(annsCopy) - carried), 0.0f, 0.1f);
}

TEST_F(PlayerControllerActions, AJumpRisesAndRaisesTheJumpEffectASecondLater) {
  const float ground = PositionOf(*ann).y;
  f.controls(0).input.jump = true;
  f.Step(1);
  // Jump is a held input, so it is released after one frame to get a single jump.
  f.controls(0).input.jump = false;
  EXPECT_TRUE(CombatantLayout::LookAnimator(ann->transform())->GetBool("Jump"));
  // This makes 31 frames since the press, about half a second, so the dust must still be off. The
  // 35 frames further down bring it to 66, or 1.1 s, just past the second.
  f.Step(30);
  EXPECT_GT(PositionOf(*ann).y, ground + 3.0f);
  EXPECT_FALSE(ann->transform().GetChild(CombatantLayout::kJumpDust)->object().activeSelf());
  f.Step(35);
  EXPECT_TRUE(ann->transform().GetChild(CombatantLayout::kJumpDust)->object().activeSelf());
  EXPECT_FALSE(CombatantLayout::LookAnimator(ann->transform())->GetBool("Jump"));
}

TEST(PlayerControllerBots, ABotsMovingIsNeverSetAndItsAimFollowsWhatTheBrainWrites) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans, {"Rex"}));
  PlayerController& rex = *f.Combatant(0, "Rex");
  f.On(0, [&] { EXPECT_TRUE(rex.isBot()); });
  f.Place(0, "Rex", {-20.0f, -7.0f});
  // The bot gets its run direction from the brain and its aim from nMousePos, both written here by
  // hand in place of the keyboard and pointer input the humans use.
  f.BrainOf(0, "Rex")->run = 1.0f;
  rex.nMousePos = Engine::Vec3(-30, 0, 0);
  f.Step(60);
  // The speed check comes first because `moving` staying false means something only if the bot
  // really runs.
  EXPECT_GT(std::fabs(rex.object().GetComponent<Engine::Rigidbody2D>()->velocity().x), 1.0f);
  EXPECT_FALSE(rex.moving);
  EXPECT_EQ(rex.mousePos, Engine::Vec3(-30, 0, 0));
  EXPECT_FALSE(f.Combatant(1, "Rex")->moving);
}

}  // namespace
}  // namespace Orvane
