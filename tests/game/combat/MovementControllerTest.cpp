// Movement and jump pads across peers: speeds on the ground and drift in the air, copies that only follow the
// stream, control that moves with the master, jump pads once per visit, and the state stream's glide.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/session/NetworkView.h"
#include "game/session/StateStream.h"
#include "game/session/ValueConversion.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

const std::vector<std::string> kHumans{"Ann", "Bo"};

Engine::Rigidbody2D& BodyOf(const PlayerController& combatant) {
  return *combatant.object().GetComponent<Engine::Rigidbody2D>();
}

class Movement : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start(kHumans));
    ann = f.Combatant(0, "Ann");
    f.Place(0, "Ann", {-8.5f, -7.0f});  // the first map's floor, with room above
    f.Place(1, "Bo", {15.0f, -1.5f});
    f.Step(30);
  }
  CombatFixture f{2};
  PlayerController* ann = nullptr;
};

TEST_F(Movement, OnTheGroundTheVelocityIsATenthOfMoveSpeedPerUnitOfInput) {
  ann->movementController->moveSpeed = 50.0f;
  f.controls(0).input.horizontalRaw = 1;
  f.Step(3);
  ASSERT_TRUE(ann->movementController->isGrounded);
  EXPECT_NEAR(BodyOf(*ann).velocity().x, 5.0f, 1e-4f);
  EXPECT_NEAR(BodyOf(*ann).velocity().y, 0.0f, 0.2f);
  EXPECT_EQ(ann->transform().localScale().x, 1.0f);
  EXPECT_TRUE(ann->transform().GetChild(3)->object().activeSelf()) << "run dust";

  f.controls(0).input.horizontalRaw = -1;
  f.Step(3);
  EXPECT_NEAR(BodyOf(*ann).velocity().x, -5.0f, 1e-4f);
  EXPECT_EQ(ann->transform().localScale().x, -1.0f);
}

TEST_F(Movement, InTheAirTheHorizontalMovementFallsByTheFrameTimeAndTheVerticalKeepsItsLastValue) {
  MovementController& movement = *ann->movementController;
  const float dt = static_cast<float>(f.harness.frameTime());
  f.controls(0).input.horizontalRaw = 1;
  f.controls(0).input.verticalRaw = 1;
  ASSERT_TRUE(f.StepUntil([&] { return !movement.isGrounded && PositionOf(*ann).y > -4.0f; }, 60));
  // Held: re-applied, then reduced, every frame.
  for (int frame = 0; frame < 3; ++frame) {
    f.Step(1);
    EXPECT_NEAR(movement.movement.x, 1.0f - dt, 1e-5f);
  }
  // Released: one frame time less each frame down to 0; the vertical value stays, so she keeps rising.
  f.controls(0).input.horizontalRaw = 0;
  f.controls(0).input.verticalRaw = 0;
  float expected = 1.0f - dt;
  for (int frame = 0; frame < 80; ++frame) {
    f.Step(1);
    expected = std::max(0.0f, expected - dt);
    ASSERT_NEAR(movement.movement.x, expected, 1e-4f) << "frame " << frame;
    ASSERT_EQ(movement.movement.y, 1.0f) << "frame " << frame;
  }
  EXPECT_EQ(movement.movement.x, 0.0f);
}

TEST_F(Movement, ACopyIsHeavyAndWeightlessAndOnlyTheStreamPlacesIt) {
  PlayerController& annsCopy = *f.Combatant(1, "Ann");
  EXPECT_EQ(BodyOf(annsCopy).mass(), MovementController::kCopyMass);
  EXPECT_EQ(BodyOf(annsCopy).gravityScale(), 0.0f);
  EXPECT_EQ(BodyOf(*ann).mass(), 1.0f);
  f.controls(0).input.horizontalRaw = 1;
  f.Step(30);
  f.controls(0).input.horizontalRaw = 0;
  f.Step(30);
  EXPECT_EQ(BodyOf(annsCopy).velocity(), Engine::Vec2(0.0f)) << "never given a velocity";
  EXPECT_LT(glm::length(PositionOf(annsCopy) - PositionOf(*ann)), 0.05f);
}

// A stream packet as the controlling peer writes it.
StateStream Packet(Engine::Vec2 position, double timestamp) {
  StateStream written;
  written.SendNext(position);
  written.SendNext(Engine::Vec3(position, 0.0f));
  written.SendNext(false);
  written.SendNext(false);
  written.SendNext(0.0f);
  return StateStream(written.written(), timestamp, 1);
}

struct GlideCase {
  std::string name;
  double secondStamp;  // the first packet is stamped 10.0
  float shareAfterOneFrame;
};

void PrintTo(const GlideCase& c, std::ostream* os) { *os << c.name; }

class StreamGlide : public ::testing::TestWithParam<GlideCase> {};

// The copy glides from where it was when a packet came to the packet's position over the time between the last
// two packets; two packets with one timestamp leave no time, and it goes there at once. (The room client drops
// a packet not newer than the last it applied, so only the combatant itself meets equal stamps.)
TEST_P(StreamGlide, TheCopyGlidesOverThePacketInterval) {
  const GlideCase& c = GetParam();
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  f.Place(0, "Ann", {-8.5f, -7.0f});
  f.Step(30);
  PlayerController& annsCopy = *f.Combatant(1, "Ann");
  // Peer 1 stops hearing Ann's own stream: the test's packets are the only ones.
  f.harness.network().SetPacketHook(
      [](Net::LoopbackPacket& packet) { return packet.channel != Net::Channel::Unreliable; });
  f.Step(10);
  const Engine::Vec2 start = PositionOf(annsCopy);
  const Engine::Vec2 target = start + Engine::Vec2(2.0f, 0.0f);
  f.On(1, [&] {
    StateStream first = Packet(start, 10.0);
    annsCopy.OnSerializeState(first);
    StateStream second = Packet(target, c.secondStamp);
    annsCopy.OnSerializeState(second);
  });
  f.Step(1);
  const float share = (PositionOf(annsCopy).x - start.x) / 2.0f;
  EXPECT_NEAR(share, c.shareAfterOneFrame, 0.02f);
  f.Step(60);
  EXPECT_NEAR(PositionOf(annsCopy).x, target.x, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamGlide,
                         ::testing::Values(GlideCase{"SameTimestampJumps", 10.0, 1.0f},
                                           GlideCase{"OnePacketIntervalLater", 10.0 + 1.0 / 24, 0.4f},
                                           GlideCase{"HalfASecondLater", 10.5, 1.0f / 30}),
                         [](const ::testing::TestParamInfo<GlideCase>& info) { return info.param.name; });

TEST(StreamStamps, OfTwoPacketsWrittenAtOneInstantTheRoomClientAppliesTheFirst) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  f.Place(0, "Ann", {-8.5f, -7.0f});
  f.Step(30);
  PlayerController& ann = *f.Combatant(0, "Ann");
  const int32_t view = ann.object().GetComponent<NetworkView>()->viewId;
  const Engine::Vec2 first = PositionOf(ann) + Engine::Vec2(0.5f, 0.0f);
  const Engine::Vec2 second = PositionOf(ann) + Engine::Vec2(1.0f, 0.0f);
  // The combatant's own packets are held back for the moment; the two sent here carry one clock reading.
  f.harness.network().SetPacketHook([](Net::LoopbackPacket& packet) {
    return packet.channel != Net::Channel::Unreliable || !packet.toServer;
  });
  f.Step(10);
  f.harness.network().SetPacketHook({});
  f.On(0, [&] {
    Net::RoomClient& client = f.peer(0).net().client();
    const auto packet = [&](Engine::Vec2 p) {
      return ValueConversion::ToNet(std::vector<Engine::Value>{p, Engine::Vec3(p, 0.0f), false, false, 0.0f});
    };
    ASSERT_TRUE(client.SendState(view, packet(first)));
    ASSERT_TRUE(client.SendState(view, packet(second)));
  });
  PlayerController& annsCopy = *f.Combatant(1, "Ann");
  ASSERT_TRUE(f.StepUntil([&] { return annsCopy.moveTo == first || annsCopy.moveTo == second; }, 60));
  EXPECT_EQ(annsCopy.moveTo, first);
}

TEST(MovementMasterSwitch, BotsMoveOnTheNewMasterAndAnOrphanStartsWithoutInput) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans, {"Rex"}));
  f.Place(0, "Rex", {-20.0f, -7.0f});
  f.Place(0, "Ann", {-8.5f, -7.0f});
  f.Place(1, "Bo", {15.0f, -1.5f});
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) f.BrainOf(p, "Rex")->run = 1.0f;
  f.controls(0).input.horizontalRaw = 1;  // Ann runs right when her peer leaves
  f.Step(20);
  PlayerController& rexOnBo = *f.Combatant(1, "Rex");
  EXPECT_EQ(BodyOf(rexOnBo).mass(), MovementController::kCopyMass);

  f.On(0, [&] { f.peer(0).net().client().LeaveRoom(); });
  ASSERT_TRUE(f.StepUntil([&] { return f.peer(1).net().client().IsMaster(); }, 300));
  const float rexFrom = PositionOf(rexOnBo).x;
  f.Step(30);
  f.On(1, [&] { EXPECT_TRUE(rexOnBo.IsMine()); });
  EXPECT_EQ(BodyOf(rexOnBo).mass(), BodyOf(*f.Combatant(1, "Bo")).mass()) << "its own weight back";
  EXPECT_EQ(BodyOf(rexOnBo).gravityScale(), BodyOf(*f.Combatant(1, "Bo")).gravityScale());
  EXPECT_GT(BodyOf(rexOnBo).velocity().x, 4.0f) << "the new master moves the bot";
  EXPECT_GT(PositionOf(rexOnBo).x, rexFrom + 1.5f);

  // Ann's combatant stays in the room, controlled by the new master, which holds no input of Ann's.
  PlayerController* annsOrphan = nullptr;
  for (PlayerController* combatant : f.gm(1).playerControllers) {
    if (combatant != &rexOnBo && combatant != f.Combatant(1, "Bo")) annsOrphan = combatant;
  }
  ASSERT_NE(annsOrphan, nullptr);
  f.On(1, [&] { EXPECT_TRUE(annsOrphan->IsMine()); });
  EXPECT_EQ(annsOrphan->xInput, 0.0f);
  EXPECT_NEAR(BodyOf(*annsOrphan).velocity().x, 0.0f, 1e-4f);
}

TEST_F(Movement, APadLaunchesOncePerVisitOnlyForTheCombatantsOwnPeer) {
  // The first map's left pad at (-24, -7.8) on the floor.
  const float ground = -7.08f;
  f.Place(0, "Ann", {-24.0f, -7.0f});
  ASSERT_TRUE(f.StepUntil([&] { return ann->isOnJumpPad; }, 30));
  EXPECT_FALSE(ann->movementController->allowJump) << "the probe finds the pad";
  f.controls(0).input.jump = true;
  f.Step(1);
  f.controls(0).input.jump = false;
  f.Step(90);
  EXPECT_GT(PositionOf(*ann).y, ground + 8.0f) << "launched";
  EXPECT_FALSE(ann->isOnJumpPad) << "left the pad";
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.JumpedOn(p), 1) << "peer " << p;
  EXPECT_GT(PositionOf(*f.Combatant(1, "Ann")).y, ground + 8.0f) << "the copy follows";

  // A second visit launches again, once.
  f.Place(0, "Ann", {-24.0f, -7.0f});
  f.Step(60);
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.JumpedOn(p), 2) << "peer " << p;
}

}  // namespace
}  // namespace Orvane
