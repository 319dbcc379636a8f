// Trigger enter, stay and exit, and collision enter, to the components of both objects.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ContactRecorder.h"
#include "PhysicsTest.h"

namespace Engine::Testing {
namespace {

class PhysicsReports : public PhysicsTest {
 public:
  void SetUp() override { Build({0.0f, 0.0f}); }

  // A dynamic ball resting inside a static trigger, both recording.
  void Build(Vec2 at) {
    zone = &Box("zone", at, {2.0f, 2.0f}, true);
    zoneLog = &zone->AddComponent<ContactRecorder>();
    ball = &Ball("ball", at, 0.25f);
    ballBody = &Body(*ball);
    ballLog = &ball->AddComponent<ContactRecorder>();
  }

  Object* zone = nullptr;
  Object* ball = nullptr;
  Rigidbody2D* ballBody = nullptr;
  ContactRecorder* zoneLog = nullptr;
  ContactRecorder* ballLog = nullptr;
};

TEST_F(PhysicsReports, StayIsReportedOncePerStepForEveryPairOnBothSides) {
  Steps(5);
  EXPECT_EQ(zoneLog->Count("enter ball"), 1);
  EXPECT_EQ(zoneLog->Count("stay ball"), 5);
  EXPECT_EQ(ballLog->Count("enter zone"), 1);
  EXPECT_EQ(ballLog->Count("stay zone"), 5);
  EXPECT_EQ(zoneLog->events.front(), "enter ball");

  // A frame of two fixed steps reports twice; two frames of half a step report once.
  app.Tick(0.04);
  EXPECT_EQ(zoneLog->Count("stay ball"), 7);
  app.Tick(0.01);
  app.Tick(0.01);
  EXPECT_EQ(zoneLog->Count("stay ball"), 8);

  // A second collider on the ball's body makes a second pair; the body's object hears of both.
  Object& child = Place("child", {0.5f, 0.0f}, &ball->transform());
  child.AddComponent<BoxCollider2D>().SetSize({0.2f, 0.2f});
  Steps(1);
  EXPECT_EQ(zoneLog->Count("stay child"), 1);
  EXPECT_EQ(zoneLog->Count("stay ball"), 9);
  EXPECT_EQ(ballLog->Count("stay zone"), 10);
  EXPECT_EQ(zoneLog->Count("exit ball") + ballLog->Count("exit zone"), 0);
}

TEST_F(PhysicsReports, EnterAndExitComeInTheStepsTheOverlapBeginsAndEnds) {
  ball->transform().SetPosition({-1.5f, 0.0f, 0.0f});
  ballBody->SetVelocity({10.0f, 0.0f});
  Steps(0);
  bool wasInside = false;
  int enters = 0, exits = 0;
  for (int step = 0; step < 20; ++step) {
    Steps(1);
    // Ball radius 0.25, zone half width 1; positions stay 0.05 or more from the boundary.
    const bool inside = std::fabs(XY(*ball).x) < 1.25f;
    enters += inside && !wasInside;
    exits += !inside && wasInside;
    EXPECT_EQ(zoneLog->Count("enter ball"), enters) << step;
    EXPECT_EQ(zoneLog->Count("exit ball"), exits) << step;
    EXPECT_EQ(ballLog->Count("exit zone"), exits) << step;
    wasInside = inside;
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}

TEST_F(PhysicsReports, APairReportsOnlyWhenOneSideIsDynamic) {
  struct Case {
    const char* name;
    RigidbodyType2D ballType;
    bool zoneBody;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"dynamic in static", RigidbodyType2D::Dynamic, false, true},
      {"kinematic in static", RigidbodyType2D::Kinematic, false, false},
      {"kinematic in kinematic", RigidbodyType2D::Kinematic, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zoneLog->events.clear();
    ball->SetActive(false);
    ballBody->SetBodyType(c.ballType);
    if (c.zoneBody && !zone->GetComponent<Rigidbody2D>()) Body(*zone).SetBodyType(RigidbodyType2D::Kinematic);
    ball->SetActive(true);
    Steps(2);
    EXPECT_EQ(zoneLog->Count("stay ball") > 0, c.expected);
  }
}

TEST_F(PhysicsReports, ExitReachesBothSidesWhenOneLeavesTheWorld) {
  struct Case {
    const char* name;
    std::function<void(PhysicsReports&)> leave;
    std::function<void(PhysicsReports&)> comeBack;  // empty: gone for good
  };
  const std::vector<Case> cases = {
      {"ball collider disabled", [](auto& t) { t.ball->template GetComponent<CircleCollider2D>()->SetEnabled(false); },
       [](auto& t) { t.ball->template GetComponent<CircleCollider2D>()->SetEnabled(true); }},
      {"ball deactivated", [](auto& t) { t.ball->SetActive(false); }, [](auto& t) { t.ball->SetActive(true); }},
      {"zone collider disabled", [](auto& t) { t.zone->template GetComponent<BoxCollider2D>()->SetEnabled(false); },
       [](auto& t) { t.zone->template GetComponent<BoxCollider2D>()->SetEnabled(true); }},
      {"zone deactivated", [](auto& t) { t.zone->SetActive(false); }, [](auto& t) { t.zone->SetActive(true); }},
      {"parent of the ball deactivated",
       [](auto& t) {
         Object& parent = t.Place("parent", XY(*t.ball));
         t.ball->transform().SetParent(&parent.transform());
         parent.SetActive(false);
       },
       [](auto& t) { t.ball->transform().parent()->object().SetActive(true); }},
      {"ball destroyed", [](auto& t) { t.scene().Destroy(*t.ball); }, nullptr},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each case far from the others.
    Build({20.0f * static_cast<float>(i + 1), 0.0f});
    // The ball's own log may go with it.
    auto ballExits = std::make_shared<int>(0);
    ballLog->onExit = [ballExits](Collider2D& other) { *ballExits += other.object().name() == "zone"; };
    Steps(2);
    c.leave(*this);
    app.Tick(kStep);  // destruction happens at the end of this frame
    EXPECT_EQ(zoneLog->Count("exit ball"), 1);
    EXPECT_EQ(*ballExits, 1);
    const size_t zoneEvents = zoneLog->events.size();
    Steps(2);
    EXPECT_EQ(zoneLog->events.size(), zoneEvents) << "nothing after the exit";
    if (!c.comeBack) continue;
    c.comeBack(*this);
    Steps(1);
    EXPECT_EQ(zoneLog->Count("enter ball"), 2);
    EXPECT_EQ(ballLog->Count("enter zone"), 2);
  }
}

TEST_F(PhysicsReports, HandlersMayDeactivateDestroyOrMoveObjectsDuringReports) {
  // Deactivating the other side on enter ends the pair at once: an exit, and no stay in that step.
  zoneLog->onEnter = [](Collider2D& other) { other.object().SetActive(false); };
  Steps(1);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter ball", "exit ball"}));
  EXPECT_EQ(ballLog->Count("stay zone"), 0);

  // Destroying the other side on stay: reports go on until the end of the frame, then one exit.
  zoneLog->events.clear();
  zoneLog->onEnter = nullptr;
  zoneLog->onStay = [this](Collider2D& other) { scene().Destroy(other.object()); };
  Object& second = Ball("second", {0.5f, 0.0f}, 0.25f);
  Body(second);
  app.Tick(2 * kStep);
  EXPECT_EQ(zoneLog->events,
            (std::vector<std::string>{"enter second", "stay second", "stay second", "exit second"}));

  // Moving the other side away on enter: it leaves in the next step.
  zoneLog->events.clear();
  zoneLog->onStay = nullptr;
  zoneLog->onEnter = [](Collider2D& other) { other.transform().SetPosition({10.0f, 0.0f, 0.0f}); };
  Object& third = Ball("third", {-0.5f, 0.0f}, 0.25f);
  Body(third);
  Steps(2);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter third", "stay third", "exit third"}));
}

TEST_F(PhysicsReports, AComponentAddedByAHandlerHearsFromTheNextReportOn) {
  ContactRecorder* added = nullptr;
  zoneLog->onEnter = [&](Collider2D&) {
    if (!added) added = &zone->AddComponent<ContactRecorder>();
  };
  Steps(1);
  ASSERT_NE(added, nullptr);
  // The enter was being reported when it joined; the stay of the same step comes after it.
  EXPECT_EQ(added->events, (std::vector<std::string>{"stay ball"}));
  Steps(2);
  EXPECT_EQ(added->Count("stay ball"), 3);
  EXPECT_EQ(added->Count("enter ball"), 0);
}

TEST_F(PhysicsReports, ChildCollidersReportToTheirObjectAndTheBodyObject) {
  ball->SetActive(false);
  Object& rider = Place("rider", {5.0f, 0.0f});
  Body(rider);
  auto& riderLog = rider.AddComponent<ContactRecorder>();
  Object& foot = Place("foot", {5.0f, -0.5f}, &rider.transform());
  foot.AddComponent<CircleCollider2D>().SetRadius(0.2f);
  auto& footLog = foot.AddComponent<ContactRecorder>();
  rider.transform().SetPosition({0.0f, 0.0f, 0.0f});
  Steps(1);
  EXPECT_EQ(riderLog.Count("enter zone"), 1);
  EXPECT_EQ(footLog.Count("enter zone"), 1);
  EXPECT_EQ(zoneLog->Count("enter foot"), 1);
}

TEST_F(PhysicsReports, CollisionEnterCarriesContactAndRelativeVelocityOnce) {
  ball->SetActive(false);
  Object& ground = Box("ground", {0.0f, -5.0f}, {10.0f, 1.0f});
  auto& groundLog = ground.AddComponent<ContactRecorder>();
  Object& rock = Ball("rock", {0.0f, -2.0f}, 0.25f);
  Rigidbody2D& rockBody = Body(rock, 1.0f);
  auto& rockLog = rock.AddComponent<ContactRecorder>();
  Steps(100);

  ASSERT_EQ(rockLog.events, (std::vector<std::string>{"collide ground"}));
  ASSERT_EQ(groundLog.events, (std::vector<std::string>{"collide rock"}));
  const Collision2D& onRock = rockLog.collisions.front();
  EXPECT_EQ(onRock.collider, ground.GetComponent<BoxCollider2D>());
  EXPECT_EQ(onRock.otherCollider, rock.GetComponent<CircleCollider2D>());
  EXPECT_EQ(onRock.rigidbody, nullptr);
  EXPECT_EQ(onRock.otherRigidbody, &rockBody);
  EXPECT_NEAR(onRock.point.y, -4.5f, 0.02f);
  EXPECT_NEAR(onRock.normal.y, 1.0f, 1e-4f);
  // Measured as contact began, before the solver stopped the fall: the ground comes up at the rock at the
  // speed of a 2.25 m fall (a step of 0.02 s overshoots it by at most g * step).
  const float fall = std::sqrt(2.0f * 9.81f * 2.25f);
  EXPECT_NEAR(onRock.relativeVelocity.x, 0.0f, 1e-4f);
  EXPECT_GT(onRock.relativeVelocity.y, fall - 0.05f);
  EXPECT_LT(onRock.relativeVelocity.y, fall + 9.81f * 0.02f + 0.05f);

  const Collision2D& onGround = groundLog.collisions.front();
  EXPECT_EQ(onGround.rigidbody, &rockBody);
  EXPECT_NEAR(onGround.normal.y, -1.0f, 1e-4f);
  EXPECT_NEAR(onGround.relativeVelocity.y, -onRock.relativeVelocity.y, 1e-4f);
  EXPECT_NEAR(XY(rock).y, -4.25f, 0.02f) << "the rock rests on the ground";
}

// A bouncing ball touches the ground and leaves it within one step: each bounce is a collision all the same,
// reported once, with the speed it came in at.
TEST_F(PhysicsReports, ABounceThatTouchesAndPartsWithinAStepIsReported) {
  ball->SetActive(false);
  Object& ground = Box("ground", {0.0f, -5.0f}, {10.0f, 1.0f});
  Object& rock = Ball("rock", {0.0f, -2.0f}, 0.25f);
  Rigidbody2D& rockBody = Body(rock, 1.0f);
  rock.GetComponent<CircleCollider2D>()->SetBounciness(0.6f);
  auto& rockLog = rock.AddComponent<ContactRecorder>();
  auto& groundLog = ground.AddComponent<ContactRecorder>();
  int steps = 0;
  for (; steps < 100 && rockLog.events.empty(); ++steps) Steps(1);
  ASSERT_EQ(rockLog.events, (std::vector<std::string>{"collide ground"}));
  EXPECT_GT(rockBody.velocity().y, 2.0f) << "already on its way up again: the bounce came within the step";
  EXPECT_GT(rockLog.collisions.front().relativeVelocity.y, 6.0f) << "the speed it came in at";
  EXPECT_EQ(groundLog.events, (std::vector<std::string>{"collide rock"}));
  Steps(200);
  EXPECT_GE(rockLog.Count("collide ground"), 3) << "every bounce";
  EXPECT_EQ(rockLog.Count("collide ground"), groundLog.Count("collide rock"));
}

TEST_F(PhysicsReports, AHandlerDestroyingItsOwnObjectOnCollisionIsSafe) {
  ball->SetActive(false);
  Box("ground", {0.0f, -1.0f}, {10.0f, 1.0f});
  Object& grenade = Ball("grenade", {0.0f, 0.0f}, 0.25f);
  Body(grenade, 1.0f);
  auto& log = grenade.AddComponent<ContactRecorder>();
  int bounces = 0;
  log.onCollide = [&](const Collision2D&) {
    ++bounces;
    grenade.SetActive(false);
    scene().Destroy(grenade);
  };
  const std::weak_ptr<Object> weak = grenade.weak_from_this();
  Steps(30);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(bounces, 1);
  world().SetQueriesHitTriggers(false);
  EXPECT_EQ(world().Raycast({0, 3}, {0, -1}).collider->object().name(), "ground");
}

}  // namespace
}  // namespace Engine::Testing
