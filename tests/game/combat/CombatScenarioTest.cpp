// Two peers on a link of 50 ms ± 20 ms with 5 % loss of state packets: Ann runs right, jumps onto a platform,
// runs off it onto a jump pad and rides it, and Bo's copy of her follows the stream to where she is; then a
// series of hits from Bo leaves her health, and at last her death, the same on both peers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

constexpr int kCanyon = 2;
constexpr int kFrames = 600;

TEST(CombatScenario, ACopyFollowsRunJumpPlatformAndPadAndHealthAndDeathsAgreeOnALossyLink) {
  Net::LoopbackSettings link;
  link.latency = 0.03;
  link.jitter = 0.04;
  link.loss = 0.05;
  link.seed = 21;
  CombatFixture f(2, link, kCanyon);
  ASSERT_TRUE(f.Start({"Ann", "Bo"}));
  PlayerController& ann = *f.Combatant(0, "Ann");
  PlayerController& annOnBo = *f.Combatant(1, "Ann");
  MovementController& movement = *ann.movementController;
  PlayerInput& input = f.controls(0).input;
  f.Place(0, "Ann", {8.5f, -7.0f});  // the canyon's floor, left of its right-hand platform (x 10 to 22, top -3.5)
  f.Place(1, "Bo", {-6.0f, 1.5f});
  f.Step(60);
  ASSERT_TRUE(movement.isGrounded);

  // Run right and jump: over the platform's edge, then sink onto it.
  input.horizontalRaw = 1;
  input.jump = true;
  f.Step(1);
  input.jump = false;
  ASSERT_TRUE(f.StepUntil([&] { return PositionOf(ann).x > 11.5f; }, kFrames));
  EXPECT_GT(PositionOf(ann).y, -3.5f + 0.9f) << "above the platform's top";
  input.verticalRaw = -1;
  ASSERT_TRUE(f.StepUntil([&] { return movement.isGrounded; }, kFrames));
  input.verticalRaw = 0;
  f.Step(2);
  EXPECT_NEAR(PositionOf(ann).y, -3.5f + 0.9f, 0.1f) << "standing on the platform";

  // Off its far end and down onto the pad at x 22 to 23, which launches her.
  ASSERT_TRUE(f.StepUntil([&] { return !movement.isGrounded; }, kFrames));
  input.verticalRaw = -1;
  f.Step(1);
  input.verticalRaw = 0;
  ASSERT_TRUE(f.StepUntil([&] { return f.JumpedOn(0) == 1; }, kFrames));
  input.horizontalRaw = 0;
  ASSERT_TRUE(f.StepUntil([&] { return PositionOf(ann).y > 4.0f; }, kFrames)) << "riding the pad";
  f.Step(120);
  EXPECT_EQ(f.JumpedOn(1), 1);
  EXPECT_LT(glm::length(PositionOf(annOnBo) - PositionOf(ann)), 0.25f)
      << "Ann at " << PositionOf(ann).x << ", " << PositionOf(ann).y << ", her copy at " << PositionOf(annOnBo).x
      << ", " << PositionOf(annOnBo).y;

  // Three hits, then one past her health.
  const int full = ann.health;
  for (int hit = 1; hit <= 3; ++hit) {
    f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{25}, false});
    ASSERT_TRUE(f.StepUntil([&] { return ann.health == full - 25 * hit && annOnBo.health == full - 25 * hit; }, 60));
  }
  f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{30}, false});
  ASSERT_TRUE(f.StepUntil([&] { return !f.Combatant(0, "Ann") && !f.Combatant(1, "Ann"); }, 3 * 60));
  ASSERT_TRUE(f.StepUntil(
      [&] {
        for (size_t p = 0; p < 2; ++p) {
          if (f.PropertyOf(p, "Ann", "deaths") != 1 || f.PropertyOf(p, "Bo", "kills") != 1) return false;
        }
        return true;
      },
      kFrames));
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(f.PropertyOf(p, "Bo", "deaths"), 0) << "peer " << p;
    EXPECT_EQ(f.PropertyOf(p, "Ann", "kills"), 0) << "peer " << p;
  }
}

}  // namespace
}  // namespace Orvane
