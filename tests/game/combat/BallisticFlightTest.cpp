// The replay of a thrown ball among solid blocks: free flight as the physics engine integrates it, bounces that
// keep their share of the speed only above the engine's threshold, friction that slides a ball to rest, and the
// same throws flown by the physics engine itself.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/BallisticFlight.h"

namespace Orvane {
namespace {

using State = BallisticFlight::State;

BallisticFlight Floor(float bounciness, float friction) {
  BallisticFlight flight;
  flight.radius = 0.25f;
  flight.bounciness = bounciness;
  flight.friction = friction;
  flight.blocks.push_back({{-50.0f, -1.0f}, {50.0f, 0.0f}, friction, 0.0f});
  return flight;
}

TEST(BallisticFlight, FreeFlightIsTheEnginesIntegration) {
  BallisticFlight flight;
  State state{{0.0f, 10.0f}, {3.0f, 4.0f}};
  const State after = flight.Advance(state, 3);
  for (int i = 0; i < 3; ++i) {
    state.velocity += flight.gravity * BallisticFlight::kStep;
    state.position += state.velocity * BallisticFlight::kStep;
  }
  EXPECT_NEAR(after.position.x, state.position.x, 1e-5f);
  EXPECT_NEAR(after.position.y, state.position.y, 1e-5f);
  EXPECT_NEAR(after.velocity.y, 4.0f - 3 * 9.81f * 0.02f, 1e-5f);
}

TEST(BallisticFlight, ABounceKeepsItsShareOfTheSpeedOnlyAboveTheThreshold) {
  const BallisticFlight flight = Floor(0.5f, 0.0f);
  const State fast = flight.Advance({{0.0f, 0.3f}, {0.0f, -6.0f}}, 2);
  EXPECT_NEAR(fast.velocity.y, 3.0f, 0.2f) << "half of about 6 back up";
  EXPECT_GE(fast.position.y, 0.25f - 1e-4f) << "never inside the block";
  const State slow = flight.Advance({{0.0f, 0.26f}, {0.0f, -0.5f}}, 3);
  EXPECT_NEAR(slow.velocity.y, 0.0f, 0.2f) << "under 1 unit per second it stays down";
  EXPECT_NEAR(slow.position.y, 0.25f, 1e-3f);
}

TEST(BallisticFlight, FrictionSlidesABallToRestAndNeverBack) {
  const BallisticFlight flight = Floor(0.0f, 0.4f);
  State state{{0.0f, 0.25f}, {4.0f, 0.0f}};
  // Decelerated at friction x gravity: 4 units a second stop after about a second, 2 units on.
  state = flight.Advance(state, 60);
  EXPECT_NEAR(state.velocity.x, 0.0f, 1e-4f);
  EXPECT_NEAR(state.position.x, 4.0f * 4.0f / (2.0f * 0.4f * 9.81f), 0.15f);
  EXPECT_NEAR(state.position.y, 0.25f, 1e-3f);
}

TEST(BallisticFlight, AWallSendsItBack) {
  BallisticFlight flight;
  flight.radius = 0.2f;
  flight.bounciness = 0.6f;
  flight.gravity = Engine::Vec2(0.0f);
  flight.blocks.push_back({{5.0f, -10.0f}, {6.0f, 10.0f}, 0.4f, 0.0f});
  const State after = flight.Advance({{0.0f, 0.0f}, {10.0f, 0.0f}}, 50);
  EXPECT_NEAR(after.velocity.x, -6.0f, 1e-3f);
  EXPECT_NEAR(after.position.x, 4.8f - 6.0f * (1.0f - 0.48f), 0.05f) << "off the wall's face at 4.8 after 0.48 s";
}

// The physics engine flies the same ball (a dynamic body that does not turn) among the same boxes.
TEST(BallisticFlight, FollowsTheEnginesOwnFlightAmongBlocks) {
  struct Throw {
    Engine::Vec2 from;
    Engine::Vec2 velocity;
  };
  for (const Throw& t : {Throw{{-4.0f, 1.0f}, {9.0f, 6.0f}}, Throw{{-2.0f, 0.5f}, {14.0f, 1.0f}},
                         Throw{{0.0f, 4.0f}, {-3.0f, 0.0f}}}) {
    SCOPED_TRACE(testing::Message() << "from " << t.from.x << ", " << t.from.y);
    Engine::Application app;
    Engine::Application::Scope scope(app);
    Engine::Scene& scene = app.scene();
    const auto block = [&](Engine::Vec2 center, Engine::Vec2 size) {
      Engine::Object& object = scene.CreateObject("Block");
      object.transform().SetPosition({center.x, center.y, 0.0f});
      object.AddComponent<Engine::BoxCollider2D>().SetSize(size);
    };
    block({0.0f, -1.0f}, {30.0f, 2.0f});  // the floor, top at 0
    block({6.0f, 2.0f}, {1.0f, 4.0f});    // a wall
    block({-3.0f, 3.0f}, {3.0f, 0.5f});   // a ledge
    Engine::Object& ball = scene.CreateObject("Ball");
    ball.transform().SetPosition({t.from.x, t.from.y, 0.0f});
    auto& body = ball.AddComponent<Engine::Rigidbody2D>();
    body.SetFreezeRotation(true);
    body.SetCollisionDetection(Engine::CollisionDetectionMode2D::Continuous);
    auto& collider = ball.AddComponent<Engine::CircleCollider2D>();
    collider.SetRadius(0.15f);
    collider.SetBounciness(0.45f);
    body.SetVelocity(t.velocity);

    BallisticFlight flight;
    flight.radius = 0.15f;
    flight.bounciness = 0.45f;
    flight.friction = collider.friction();
    flight.blocks = BallisticFlight::SolidBlocksOf(scene);
    ASSERT_EQ(flight.blocks.size(), 3u) << "the ball has a body of its own and is not a block";
    const State start{t.from, t.velocity};
    float worst = 0.0f;
    for (int step = 1; step <= 100; ++step) {
      app.Tick(BallisticFlight::kStep);
      const State replayed = flight.Advance(start, step);
      worst = std::max(worst, glm::length(replayed.position - body.position()));
    }
    EXPECT_LT(worst, 0.2f);
  }
}

}  // namespace
}  // namespace Orvane
