// A peer that sends garbage (not-finite and absurd positions and aims in its state stream and calls, calls of
// the wrong shape, a creation at a position that is not one) leaves every other peer's simulation finite,
// inside the map and running, and is logged at most once per second.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/log/LogCapture.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/session/NetworkView.h"
#include "game/session/ValueConversion.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;

// NaN compares false with everything, so a range check that rejects on "less than" or "greater
// than" lets it through, while infinity fails such a check but turns into NaN once subtracted from
// itself. The garbage below uses both.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One bad component is enough to spoil lengths and sums made from the vector, hence the check of
// all three.
bool Finite(Engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Net::ValueArray Wire(const std::vector<Engine::Value>& values) { return ValueConversion::ToNet(values); }

// One stream packet of the combatant's shape: position, aim, moving, falling, horizontal input.
Net::ValueArray StatePacket(Engine::Vec2 position, Engine::Vec3 aim, float input) {
  // The reader takes the values by place, so order and types have to match what a combatant
  // writes. Packets built here have the right shape, which leaves a bad number as the sole reason
  // to refuse them.
  return Wire({position, aim, false, false, input});
}

// Every combatant of peer `p` is finite, within the map's reach, and not made of another peer's garbage.
::testing::AssertionResult SaneOn(CombatFixture& f, size_t p) {
  const GameManager& gm = f.gm(p);
  const GameMap& map = *gm.maps[static_cast<size_t>(gm.chosenMap)];
  for (PlayerController* combatant : gm.playerControllers) {
    const Engine::Vec3 position = combatant->transform().position();
    const Engine::Vec2 velocity = combatant->object().GetComponent<Engine::Rigidbody2D>()->velocity();
    // Velocity and input count too: a body may still stand at a good place while a NaN velocity
    // waits to spoil its next step. Finiteness comes first, so that the reach check below works on
    // real numbers.
    if (!Finite(position) || !Finite(combatant->mousePos) || !Finite(combatant->nMousePos) ||
        !std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(combatant->xInput)) {
      return ::testing::AssertionFailure() << combatant->object().name() << " on peer " << p << " is not finite";
    }
    // Finite but absurd values, such as the stream's x of 1e9, pass the test above and are caught
    // here.
    if (!map.IsWithinReach({position.x, position.y}) || !map.IsWithinReach(Engine::Vec2(combatant->nMousePos))) {
      return ::testing::AssertionFailure() << combatant->object().name() << " on peer " << p << " is at "
                                           << position.x << ", " << position.y << ", far outside the map";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(HostileCombatPeer, GarbageInTheStreamAndTheCallsLeavesEveryOtherPeerFiniteAndRunning) {
  CombatFixture f(3);
  ASSERT_TRUE(f.Start({"Ann", "Cy", "Eve"}, {"Rex"}));
  f.Place(0, "Ann", {-8.5f, -7.0f});
  f.Step(30);
  const int annsHealth = f.Combatant(0, "Ann")->health;
  Net::RoomClient& eve = f.peer(2).net().client();
  const int32_t evesView = f.Combatant(2, "Eve")->object().GetComponent<NetworkView>()->viewId;
  const int32_t annsView = f.Combatant(2, "Ann")->object().GetComponent<NetworkView>()->viewId;
  const int32_t rexsView = f.Combatant(2, "Rex")->object().GetComponent<NetworkView>()->viewId;

  // One piece of garbage a frame, round and round, for four seconds.
  const std::vector<std::function<void()>> garbage{
      [&] { eve.SendState(evesView, StatePacket({kNaN, 0}, {0, 0, 0}, 0)); },
      [&] { eve.SendState(evesView, StatePacket({kInf, -kInf}, {0, 0, 0}, 0)); },
      [&] { eve.SendState(evesView, StatePacket({1e9f, 3}, {0, 0, 0}, 0)); },
      [&] { eve.SendState(evesView, StatePacket({0, 0}, {kNaN, 0, 0}, 0)); },
      [&] { eve.SendState(evesView, StatePacket({0, 0}, {0, 0, kInf}, 0)); },
      [&] { eve.SendState(evesView, StatePacket({0, 0}, {3e8f, -3e8f, 0}, 0)); },
      [&] { eve.SendState(evesView, StatePacket({0, 0}, {0, 0, 0}, kNaN)); },
      [&] { eve.SendState(evesView, StatePacket({0, 0}, {0, 0, 0}, 1e30f)); },
      [&] { eve.SendState(evesView, Wire({std::string("position"), int32_t{3}})); },
      [&] { eve.SendState(evesView, {}); },
      [&] { eve.Rpc(annsView, "Shoot", Net::RpcTarget::All, Wire({Engine::Vec3(kNaN, 0, 0), Engine::Vec2(0, 0)})); },
      [&] { eve.Rpc(annsView, "Shoot", Net::RpcTarget::All, Wire({Engine::Vec3(0, 0, 0), Engine::Vec2(kInf, 0)})); },
      [&] {
        eve.Rpc(rexsView, "Shoot", Net::RpcTarget::All, Wire({Engine::Vec3(0, 0, 0), Engine::Vec2(-4e7f, 9e7f)}));
      },
      [&] { eve.Rpc(annsView, "Shoot", Net::RpcTarget::All, Wire({Engine::Vec2(0, 0)})); },
      [&] { eve.Rpc(annsView, "Hurt", Net::RpcTarget::All, Wire({int32_t{7}, std::string("Eve"), true})); },
      [&] { eve.Rpc(annsView, "Hurt", Net::RpcTarget::All, Wire({std::string("Eve")})); },
      [&] { eve.Rpc(annsView, "Hurt", Net::RpcTarget::All, Wire({std::string("Eve"), INT32_MIN, true})); },
      [&] { eve.Rpc(annsView, "UpdateOthers", Net::RpcTarget::All, Wire({std::string("lots")})); },
      [&] { eve.Rpc(annsView, "GrabWeapon", Net::RpcTarget::All, Wire({INT32_MAX, INT32_MIN})); },
      [&] { eve.Rpc(annsView, "ReceivePowerUp", Net::RpcTarget::All, Wire({int32_t{-5}, int32_t{99}})); },
      [&] { eve.Rpc(annsView, "Emote", Net::RpcTarget::All, Wire({INT32_MIN})); },
      [&] { eve.Rpc(annsView, "Teleport", Net::RpcTarget::All, Wire({Engine::Vec2(kNaN, kNaN)})); },
      [&] { eve.Instantiate("Player", {kNaN, 0, 0}, {1, 0, 0, 0}); },
      [&] { eve.Instantiate("Player", {0, 2e9f, 0}, {1, 0, 0, 0}); },
  };
  Base::LogCapture log(f.peer(0).log());
  const int frames = 4 * 60;
  for (int frame = 0; frame < frames; ++frame) {
    f.On(2, garbage[static_cast<size_t>(frame) % garbage.size()]);
    f.Step(1);
    for (size_t p = 0; p < 2; ++p) ASSERT_TRUE(SaneOn(f, p)) << "frame " << frame;
  }
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_TRUE(SaneOn(f, p));
    EXPECT_EQ(f.gm(p).playerControllers.size(), 4u) << "peer " << p << ": no creation at an unusable place";
    EXPECT_EQ(f.Combatant(p, "Ann")->health, annsHealth) << "peer " << p << ": no ill-typed hit lands";
  }
  const auto dropped = std::count_if(log.lines().begin(), log.lines().end(), [](const std::string& line) {
    return line.rfind("Dropped from actor 3", 0) == 0;
  });
  EXPECT_GE(dropped, 3);
  EXPECT_LE(dropped, 5) << "at most one line per sender per second";

  // Ann still runs, and her copies follow.
  const float from = f.Combatant(0, "Ann")->transform().position().x;
  f.controls(0).input.horizontalRaw = 1;
  f.Step(60);
  EXPECT_GT(f.Combatant(0, "Ann")->transform().position().x, from + 3.0f);
  EXPECT_NEAR(f.Combatant(1, "Ann")->transform().position().x, f.Combatant(0, "Ann")->transform().position().x, 0.5f);
}

}  // namespace
}  // namespace Orvane
