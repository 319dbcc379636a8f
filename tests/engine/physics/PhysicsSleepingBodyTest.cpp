// A body that has come to rest sleeps in Box2D; a static trigger changed onto or off it reports as for a moving one.
#include <ostream>
#include <string>

#include "ContactRecorder.h"
#include "PhysicsTest.h"

namespace Engine::Testing {
namespace {

// Checks that a trigger changed while a ball sleeps on or near it still reports the right enters,
// stays and exits. One parameterised test runs every case: it builds the ball and usually the
// trigger, steps until the ball sleeps, clears the log, makes one change and counts the reports of
// the next 50 steps. The case table at the end supplies the change, how the ball is held, what
// carries the trigger and the expected counts.
enum class Change { Rescaled, MovedOnto, Created, Reactivated, MovedOff, ShrunkOff };
// A hovering ball has no platform and gets 0 in place of 1 in the call to Body, so it does not
// fall.
enum class Rest { OnAPlatform, Hovering };

enum class Carrier { Static, Kinematic };

struct SleepCase {
  Change change;
  Rest rest;
  int enters, stays, exits;  ///< reported to the trigger in the 50 steps after the change
  Carrier carrier = Carrier::Static;  ///< what carries the trigger: a static body of its own, or a kinematic body
};

// With no default label, compilers can warn when a new enumerator has no name here.
const char* Name(Change c) {
  switch (c) {
    case Change::Rescaled: return "Rescaled";
    case Change::MovedOnto: return "MovedOnto";
    case Change::Created: return "Created";
    case Change::Reactivated: return "Reactivated";
    case Change::MovedOff: return "MovedOff";
    case Change::ShrunkOff: return "ShrunkOff";
  }
  return "?";
}

// The result becomes part of the test's name, so it must differ for each case in the table and
// hold only letters, digits and underscores.
std::string CaseName(const SleepCase& c) {
  return std::string(Name(c.change)) + (c.rest == Rest::OnAPlatform ? "_Resting" : "_Hovering") +
         (c.carrier == Carrier::Kinematic ? "_KinematicTrigger" : "");
}

// GoogleTest finds this overload by argument type and prints the case by name in its messages.
void PrintTo(const SleepCase& c, std::ostream* os) { *os << CaseName(c); }

class PhysicsSleepingBody : public PhysicsTest, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(PhysicsSleepingBody, ATriggerChangedOntoOrOffItReportsAsForAMovingOne) {
  const SleepCase& c = GetParam();
  // The platform's top is at 0.5, so a ball of radius 0.25 starts out touching it and has no fall
  // to recover from.
  const Vec2 at(0.0f, 0.75f);
  if (c.rest == Rest::OnAPlatform) Box("platform", {0.0f, 0.0f}, {6.0f, 1.0f});
  Object& ball = Ball("ball", at, 0.25f);
  Rigidbody2D& body = Body(ball, c.rest == Rest::OnAPlatform ? 1.0f : 0.0f);

  // These changes need an overlap that already exists when the ball falls asleep.
  const bool startsOn = c.change == Change::Rescaled || c.change == Change::MovedOff || c.change == Change::ShrunkOff;
  Object* zone = nullptr;
  const auto makeZone = [&](Vec2 where) {
    zone = &Box("zone", where, {1.0f, 1.0f}, true);
    if (c.carrier == Carrier::Kinematic) Body(*zone).SetBodyType(RigidbodyType2D::Kinematic);
    return &zone->AddComponent<ContactRecorder>();
  };
  ContactRecorder* log = nullptr;
  if (c.change != Change::Created) log = makeZone(startsOn ? at : Vec2(20.0f, 20.0f));
  // The trigger is moved onto the ball and switched off with no step between, so no overlap is
  // reported before it is switched on again.
  if (c.change == Change::Reactivated) {
    zone->transform().SetPosition({at.x, at.y, 0.0f});
    zone->SetActive(false);
  }

  Steps(75);  // 1.5 s: well past the half second Box2D waits before it lets a body at rest sleep
  // With the ball awake, the counts would say nothing about sleeping bodies.
  ASSERT_FALSE(body.IsAwake()) << "the case needs a sleeping body";
  const Vec2 restingAt = XY(ball);
  // Drops the enter and stays of the settling steps. For Created there is no log yet.
  if (log) log->events.clear();

  switch (c.change) {
    // At 1.5 the trigger still covers the ball, so the overlap must go on without an exit and a
    // second enter.
    case Change::Rescaled: zone->transform().SetLocalScale({1.5f, 1.5f, 1.0f}); break;
    case Change::MovedOnto: zone->transform().SetPosition({at.x, at.y, 0.0f}); break;
    case Change::Created: log = makeZone(at); break;
    case Change::Reactivated: zone->SetActive(true); break;
    case Change::MovedOff: zone->transform().SetPosition({20.0f, 20.0f, 0.0f}); break;
    // The speck's near side is 0.6 - 0.025 = 0.575 from the ball's centre, well beyond the radius
    // of 0.25.
    case Change::ShrunkOff:  // to a speck beside the body
      zone->transform().SetLocalScale({0.05f, 0.05f, 1.0f});
      zone->transform().SetPosition({at.x + 0.6f, at.y, 0.0f});
      break;
  }
  Steps(50);
  EXPECT_EQ(log->Count("enter ball"), c.enters);
  EXPECT_EQ(log->Count("stay ball"), c.stays);
  EXPECT_EQ(log->Count("exit ball"), c.exits);
  EXPECT_NEAR(XY(ball).x, restingAt.x, 1e-4f) << "the body stays where it rested";
  EXPECT_NEAR(XY(ball).y, restingAt.y, 1e-3f);
}

// An overlap that begins with the change expects 1 enter and 50 stays, because the step that
// reports the enter reports a stay too.
INSTANTIATE_TEST_SUITE_P(
    PhysicsCases, PhysicsSleepingBody,
    ::testing::Values(SleepCase{Change::Rescaled, Rest::OnAPlatform, 0, 50, 0},
                      SleepCase{Change::Rescaled, Rest::Hovering, 0, 50, 0},
                      SleepCase{Change::MovedOnto, Rest::OnAPlatform, 1, 50, 0},
                      SleepCase{Change::MovedOnto, Rest::Hovering, 1, 50, 0},
                      SleepCase{Change::Created, Rest::OnAPlatform, 1, 50, 0},
                      SleepCase{Change::Created, Rest::Hovering, 1, 50, 0},
                      SleepCase{Change::Reactivated, Rest::OnAPlatform, 1, 50, 0},
                      SleepCase{Change::Reactivated, Rest::Hovering, 1, 50, 0},
                      SleepCase{Change::MovedOff, Rest::OnAPlatform, 0, 0, 1},
                      SleepCase{Change::MovedOff, Rest::Hovering, 0, 0, 1},
                      SleepCase{Change::ShrunkOff, Rest::OnAPlatform, 0, 0, 1},
                      SleepCase{Change::ShrunkOff, Rest::Hovering, 0, 0, 1},
                      SleepCase{Change::Rescaled, Rest::OnAPlatform, 0, 50, 0, Carrier::Kinematic},
                      SleepCase{Change::MovedOnto, Rest::OnAPlatform, 1, 50, 0, Carrier::Kinematic},
                      SleepCase{Change::Created, Rest::OnAPlatform, 1, 50, 0, Carrier::Kinematic},
                      SleepCase{Change::Reactivated, Rest::OnAPlatform, 1, 50, 0, Carrier::Kinematic},
                      SleepCase{Change::MovedOff, Rest::OnAPlatform, 0, 0, 1, Carrier::Kinematic}),
    [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace Engine::Testing
