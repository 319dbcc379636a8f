// Rigid bodies: gravity, forces and impulses, mass, kinematic bodies, transforms, child colliders, scale.
#include <cmath>
#include <string>
#include <vector>

#include "ContactRecorder.h"
#include "PhysicsTest.h"
#include "engine/physics/PolygonCollider2D.h"

namespace Engine::Testing {
namespace {

using PhysicsBodies = PhysicsTest;

// Sets the body's velocity in every fixed step, as a movement controller does.
class VelocityDriver : public Component {
 public:
  Vec2 velocity{0.0f};
  // Writes both components, so whatever velocity was given between steps is gone before the step
  // moves the body. The object needs a Rigidbody2D of its own.
  void FixedUpdate() override { object().GetComponent<Rigidbody2D>()->SetVelocity(velocity); }
};

TEST_F(PhysicsBodies, WorldDefaults) {
  EXPECT_EQ(world().gravity(), Vec2(0.0f, -9.81f));
  EXPECT_TRUE(world().queriesHitTriggers());
  EXPECT_EQ(PhysicsWorld::kVelocityIterations, 8);
  EXPECT_EQ(PhysicsWorld::kPositionIterations, 3);
}

TEST_F(PhysicsBodies, GravityScalesPerBodyAndPerScene) {
  struct Case {
    const char* name;
    Vec2 gravity;
    float scale;
  };
  const std::vector<Case> cases = {
      {"default", {0.0f, -9.81f}, 1.0f}, {"double", {0.0f, -9.81f}, 2.0f}, {"weightless", {0.0f, -9.81f}, 0.0f},
      {"sideways scene", {3.0f, 0.0f}, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().SetGravity(c.gravity);
    Rigidbody2D& body = Body(Ball(c.name, {0.0f, 0.0f}, 0.1f), c.scale);
    Steps(10);
    // Ten steps of 0.02 s make 0.2 s of fall: at double scale that is -9.81 * 2 * 0.2 = -3.924.
    const Vec2 expected = c.gravity * c.scale * 0.2f;
    EXPECT_NEAR(body.velocity().x, expected.x, 1e-4f);
    EXPECT_NEAR(body.velocity().y, expected.y, 1e-4f);
    // The next ball starts at the same spot, so this one has to leave the world first or the two
    // would push each other.
    body.object().SetActive(false);
  }
}

TEST_F(PhysicsBodies, ForceActsOverTheNextStepAndImpulseAtOnce) {
  struct Case {
    ForceMode2D mode;
    float mass;
    Vec2 push;
    Vec2 atOnce;      // velocity right after the call
    Vec2 afterSteps;  // after two steps
  };
  // A force adds push / mass * 0.02 during the next step and is then used up: 10 / 2 * 0.02 = 0.1,
  // still 0.1 after the second step. An impulse adds push / mass at the call: 10 / 2 = 5, and
  // steps change nothing more.
  const std::vector<Case> cases = {
      {ForceMode2D::Force, 2.0f, {10.0f, 0.0f}, {0.0f, 0.0f}, {10.0f / 2.0f * 0.02f, 0.0f}},
      {ForceMode2D::Force, 0.5f, {0.0f, 4.0f}, {0.0f, 0.0f}, {0.0f, 4.0f / 0.5f * 0.02f}},
      {ForceMode2D::Impulse, 2.0f, {10.0f, 0.0f}, {5.0f, 0.0f}, {5.0f, 0.0f}},
      {ForceMode2D::Impulse, 1000.0f, {0.0f, 500.0f}, {0.0f, 0.5f}, {0.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mass);
    Object& object = Box("pushed", {0.0f, 0.0f}, {1.0f, 2.0f});
    Rigidbody2D& body = Body(object);
    body.SetMass(c.mass);
    body.AddForce(c.push, c.mode);
    EXPECT_NEAR(glm::length(body.velocity() - c.atOnce), 0.0f, 1e-5f);
    Steps(2);
    EXPECT_NEAR(glm::length(body.velocity() - c.afterSteps), 0.0f, 1e-5f);
    object.SetActive(false);
  }
}

TEST_F(PhysicsBodies, SettingMassKeepsTheShape) {
  Object& object = Box("crate", {0.0f, 0.0f}, {2.0f, 1.0f});
  Rigidbody2D& body = Body(object);
  EXPECT_EQ(body.mass(), Rigidbody2D::kDefaultMass);
  body.SetMass(1000.0f);
  // A negative mass is ignored, and the 1000 set before stays.
  body.SetMass(-3.0f);
  EXPECT_EQ(body.mass(), 1000.0f);
  // The 2 by 1 box has its faces at x -1 and y 0.5, so the rays run 5 - 1 = 4 and 5 - 0.5 = 4.5.
  // Other distances would mean that the mass had changed the size.
  EXPECT_NEAR(world().Raycast({-5, 0}, {1, 0}).distance, 4.0f, 1e-4f);
  EXPECT_NEAR(world().Raycast({0, 5}, {0, -1}).distance, 4.5f, 1e-4f);
  body.AddForce({1000.0f, 0.0f}, ForceMode2D::Impulse);
  EXPECT_NEAR(body.velocity().x, 1.0f, 1e-5f);
}

// A remote copy: heavy and weightless, placed by hand, hardly pushed by a light body running into it.
TEST_F(PhysicsBodies, AHeavyWeightlessBodyIsNotPushedNoticeably) {
  struct Case {
    float mass;
    bool pushed;
  };
  for (const Case& c : {Case{1000.0f, false}, Case{1.0f, true}}) {
    SCOPED_TRACE(c.mass);
    const float y = c.mass * 10.0f;  // apart from the other cases
    Object& copy = Box("copy", {0.0f, y}, {1.0f, 1.0f});
    Rigidbody2D& copyBody = Body(copy);
    copyBody.SetMass(c.mass);
    Object& runner = Ball("runner", {-2.0f, y}, 0.25f);
    Rigidbody2D& runnerBody = Body(runner);
    runnerBody.SetVelocity({5.0f, 0.0f});
    // The gap is 2 - 0.5 - 0.25 = 1.25 units, which takes 0.25 s at speed 5. The rest of the
    // second is left for a push to show.
    Steps(50);
    const float moved = std::fabs(XY(copy).x);
    if (c.pushed) {
      EXPECT_GT(moved, 0.5f);
    } else {
      EXPECT_LT(moved, 0.02f);
      EXPECT_LT(glm::length(copyBody.velocity()), 0.01f);
    }
    // Without this check a runner that missed the copy altogether would satisfy the heavy case.
    EXPECT_LT(XY(runner).x, XY(copy).x) << "the runner did not pass through";
  }
}

TEST_F(PhysicsBodies, AKinematicBodyIgnoresContactsForcesAndGravity) {
  Object& platform = Box("platform", {0.0f, 0.0f}, {2.0f, 0.5f});
  Rigidbody2D& body = Body(platform, 1.0f);
  body.SetBodyType(RigidbodyType2D::Kinematic);
  EXPECT_TRUE(body.isKinematic());
  // A kinematic body still moves by the velocity it is given; only outside influences leave it
  // alone.
  body.SetVelocity({1.0f, 0.0f});
  body.AddForce({0.0f, 500.0f});
  body.AddForce({0.0f, 500.0f}, ForceMode2D::Impulse);
  Object& thrown = Ball("thrown", {3.0f, 0.0f}, 0.25f);
  Rigidbody2D& thrownBody = Body(thrown);
  // Heavy and fast, so that any give in the platform would show in the exact comparisons below.
  thrownBody.SetMass(100.0f);
  thrownBody.SetVelocity({-10.0f, 0.0f});
  Steps(50);
  EXPECT_EQ(body.velocity(), Vec2(1.0f, 0.0f));
  // 50 steps of 0.02 s at speed 1 make one unit, with nothing lost to the collision.
  EXPECT_NEAR(XY(platform).x, 1.0f, 1e-4f);
  EXPECT_EQ(XY(platform).y, 0.0f);
  EXPECT_GT(thrownBody.velocity().x, 0.0f) << "the thrown body bounced off";
}

TEST_F(PhysicsBodies, VelocitySetEveryStepReplacesWhatAJumpGave) {
  struct Case {
    bool driven;
    float rise;
  };
  // A jump of 8 lifts the free body by 8 * 0.02 = 0.16 in one step. On the driven one, FixedUpdate
  // writes (2, 0) over the jump before the step moves the body, so it does not rise at all.
  for (const Case& c : {Case{true, 0.0f}, Case{false, 8.0f * 0.02f}}) {
    SCOPED_TRACE(c.driven);
    Object& runner = Ball("runner", {0.0f, c.driven ? 0.0f : 10.0f}, 0.25f);
    Rigidbody2D& body = Body(runner);
    if (c.driven) runner.AddComponent<VelocityDriver>().velocity = {2.0f, 0.0f};
    body.SetVelocity({2.0f, 0.0f});
    Steps(1);
    const Vec2 before = XY(runner);
    body.SetVelocity({body.velocity().x, 8.0f});  // the jump, given between steps
    Steps(1);
    EXPECT_NEAR(XY(runner).y - before.y, c.rise, 1e-4f);
    EXPECT_NEAR(XY(runner).x - before.x, 2.0f * 0.02f, 1e-4f);
    runner.SetActive(false);
  }
}

TEST_F(PhysicsBodies, TransformFollowsTheBodyAndAHandMoveTeleportsIt) {
  Object& faller = Ball("faller", {0.0f, 10.0f}, 0.25f);
  Rigidbody2D& body = Body(faller, 1.0f);
  Steps(10);
  EXPECT_LT(XY(faller).y, 10.0f);
  EXPECT_EQ(body.position(), XY(faller));
  const float fallSpeed = body.velocity().y;

  // Writing the transform moves the body at the next step and leaves its velocity alone, so the
  // fall goes on from the new place at the old speed.
  faller.transform().SetPosition({5.0f, 20.0f, 1.5f});
  Steps(1);
  EXPECT_NEAR(XY(faller).x, 5.0f, 1e-4f);
  // The step changes the velocity first and then moves by the new one: gravity adds -9.81 * 0.02 =
  // -0.1962 to the fall speed, and the sum acts for 0.02 s.
  EXPECT_NEAR(XY(faller).y, 20.0f + (fallSpeed - 9.81f * 0.02f) * 0.02f, 1e-4f);
  EXPECT_EQ(faller.transform().position().z, 1.5f) << "depth is kept";

  // In this direction no step is needed: the transform follows at once, and the ray below already
  // finds the ball at its new place.
  body.SetPosition({-3.0f, 4.0f});
  EXPECT_EQ(XY(faller), Vec2(-3.0f, 4.0f));
  EXPECT_EQ(body.position(), Vec2(-3.0f, 4.0f));
  EXPECT_EQ(world().Raycast({-3, 10}, {0, -1}).collider->object().name(), "faller");
}

TEST_F(PhysicsBodies, SpinTurnsTheTransformUnlessRotationIsFrozen) {
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen);
    Object& wheel = Box("wheel", {frozen ? 10.0f : 0.0f, 0.0f}, {1.0f, 1.0f});
    Rigidbody2D& body = Body(wheel);
    body.SetFreezeRotation(frozen);
    // In degrees per second: 50 steps of 0.02 s turn the wheel by 90 degrees. Frozen, it neither
    // turns nor keeps the spin it was given.
    body.SetAngularVelocity(90.0f);
    Steps(50);
    EXPECT_NEAR(Mathf::EulerZ(wheel.transform().rotation()), frozen ? 0.0f : 90.0f, 0.01f);
    EXPECT_NEAR(body.angularVelocity(), frozen ? 0.0f : 90.0f, 1e-3f);
  }
}

TEST_F(PhysicsBodies, CollidersBelongToTheNearestBodyAbove) {
  Object& root = Place("root", {0.0f, 0.0f});
  Rigidbody2D& rootBody = Body(root);
  // The arm has no body, so the search from the hand must go past it to reach the root.
  Object& arm = Place("arm", {0.0f, 0.0f}, &root.transform());
  Object& hand = Place("hand", {2.0f, 0.0f}, &arm.transform());
  auto& handBox = hand.AddComponent<BoxCollider2D>();
  Object& pet = Place("pet", {5.0f, 0.0f}, &root.transform());
  // The collider comes before the body on its object and joins it when it arrives.
  auto& petBox = pet.AddComponent<BoxCollider2D>();
  EXPECT_EQ(petBox.attachedRigidbody(), &rootBody);
  Rigidbody2D& petBody = Body(pet);
  // The pet's new body takes over only the pet's collider; the hand stays with the root.
  EXPECT_EQ(handBox.attachedRigidbody(), &rootBody);
  EXPECT_EQ(petBox.attachedRigidbody(), &petBody);

  rootBody.SetVelocity({0.0f, 1.0f});
  Steps(50);
  EXPECT_NEAR(XY(hand).y, 1.0f, 1e-3f);
  // After one second at speed 1 the unit box is centred at y 1 with its top at 1.5, so the ray
  // from y 5 runs 3.5.
  EXPECT_NEAR(world().Raycast({2, 5}, {0, -1}).distance, 3.5f, 1e-3f) << "the hand's box moved with the root";
  EXPECT_EQ(petBody.velocity(), Vec2(0.0f)) << "the pet's own body moves on its own";

  Object& loose = Box("loose", {-5.0f, 0.0f}, {1.0f, 1.0f});
  EXPECT_EQ(loose.GetComponent<BoxCollider2D>()->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsBodies, TheTransformScaleAppliesToShapes) {
  struct Case {
    const char* name;
    Vec3 scale;
    Vec2 offset;
    bool circle;
    Vec2 origin, direction;
    float distance;
  };
  // The unscaled box is 1 by 1 and the circle's radius 0.5. Scale applies to the offset as well: 1
  // * 2 = 2 puts the right face at 2 + 1 = 3, which is 2 from the ray's start at 5. Mirrored, the
  // offset becomes -1 and the left face lies at -1.5, 3.5 from -5. The circle cannot become an
  // ellipse, so it grows to 0.5 * 3 = 1.5.
  const std::vector<Case> cases = {
      {"box scaled", {2, 3, 1}, {0, 0}, false, {-5, 0}, {1, 0}, 4.0f},
      {"box scaled, from above", {2, 3, 1}, {0, 0}, false, {0, 5}, {0, -1}, 3.5f},
      {"offset scaled", {2, 1, 1}, {1, 0}, false, {5, 0}, {-1, 0}, 2.0f},
      {"mirrored offset", {-1, 1, 1}, {1, 0}, false, {-5, 0}, {1, 0}, 3.5f},
      {"circle takes the larger scale", {1, 3, 1}, {0, 0}, true, {-5, 0}, {1, 0}, 3.5f},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // The cases lie 20 apart and the rays are 10 long, so no ray reaches another case's shape.
    const Vec2 at{0.0f, 20.0f * static_cast<float>(i)};
    Object& object = Place(c.name, at);
    object.transform().SetLocalScale(c.scale);
    Collider2D* collider = nullptr;
    if (c.circle) {
      collider = &object.AddComponent<CircleCollider2D>();
    } else {
      collider = &object.AddComponent<BoxCollider2D>();
    }
    collider->SetOffset(c.offset);
    const RaycastHit2D hit = world().Raycast(at + c.origin, c.direction, 10.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, collider);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  }
}

TEST_F(PhysicsBodies, AFacingFlipRebuildsTheShapeWithoutFreshReports) {
  Object& pad = Box("pad", {0.0f, 0.0f}, {6.0f, 1.0f}, true);
  auto& padLog = pad.AddComponent<ContactRecorder>();
  // The pad is a trigger that surrounds the fighter; with triggers left out, the rays can meet
  // only the fighter's box.
  world().SetQueriesHitTriggers(false);
  Object& fighter = Place("fighter", {0.0f, 0.0f});
  Body(fighter);
  auto& box = fighter.AddComponent<BoxCollider2D>();
  box.SetOffset({1.0f, 0.0f});
  Steps(1);
  EXPECT_NEAR(world().Raycast({5, 0}, {-1, 0}).distance, 3.5f, 1e-3f);
  fighter.transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
  Steps(1);
  EXPECT_NEAR(world().Raycast({-5, 0}, {1, 0}).distance, 3.5f, 1e-3f);
  // The box now spans x -1.5 to -0.5. This ray ends at x 1, so it would hit only a shape left
  // behind on the old side.
  EXPECT_FALSE(world().Raycast({5, 0}, {-1, 0}, 4.0f));
  // The first step reports enter and stay, the second only stay. An exit with a second enter would
  // mean that the rebuilt shape was taken for a new one.
  EXPECT_EQ(padLog.events, (std::vector<std::string>{"enter fighter", "stay fighter", "stay fighter"}));
}

// A small fast body crossing a thin wall in one step.
TEST_F(PhysicsBodies, ContinuousModeStopsAFastBodyAtAThinMovingWall) {
  struct Case {
    const char* name;
    bool wallMoves;
    CollisionDetectionMode2D mode;
    bool stopped;
  };
  // At 300 units a second a step of 0.02 s spans up to 6 units, against a wall 0.05 thick, so
  // looking only at where steps end can miss it. A static wall stops the bullet even in Discrete
  // mode; a wall with a body of its own needs Continuous.
  const std::vector<Case> cases = {
      {"static wall", false, CollisionDetectionMode2D::Discrete, true},
      {"moving wall, discrete", true, CollisionDetectionMode2D::Discrete, false},
      {"moving wall, continuous", true, CollisionDetectionMode2D::Continuous, true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const float y = 10.0f * static_cast<float>(i);
    Object& wall = Box("wall", {5.0f, y}, {0.05f, 2.0f});
    // The wall gets no velocity: having a body is what makes it count as moving. The large mass
    // keeps the hit from carrying it along.
    if (c.wallMoves) Body(wall).SetMass(1000.0f);
    Object& bullet = Ball("bullet", {0.0f, y}, 0.05f);
    Rigidbody2D& body = Body(bullet);
    body.SetCollisionDetection(c.mode);
    body.SetVelocity({300.0f, 0.0f});
    Steps(3);
    // Compared with the wall's position after the steps, since a wall with a body may have shifted
    // a little.
    EXPECT_EQ(XY(bullet).x < XY(wall).x, c.stopped) << XY(bullet).x;
  }
}

TEST_F(PhysicsBodies, PolygonsAndEdgesCollide) {
  Object& ramp = Place("ramp", {0.0f, 0.0f});
  // The sides of the notch rise 0.5 per unit, so a ball of radius 0.25 rests about 0.28 above the
  // point at -0.5, near -0.22. If the outline were filled in to a convex shape, the ball would
  // stop on its top at 1.25.
  ramp.AddComponent<PolygonCollider2D>().SetPoints({{-3, -1}, {3, -1}, {3, 1}, {0, -0.5f}, {-3, 1}});
  Object& ball = Ball("ball", {0.0f, 3.0f}, 0.25f);
  Body(ball, 1.0f);
  Steps(100);
  EXPECT_NEAR(XY(ball).y, -0.25f, 0.05f) << "rests in the notch of the concave outline";
  EXPECT_NEAR(XY(ball).x, 0.0f, 0.05f);
}

}  // namespace
}  // namespace Engine::Testing
