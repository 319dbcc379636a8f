// The on-screen stick under a finger (the pointer), through the event system as a player's touch reaches it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "game/combat/ControlsFixture.h"

namespace Orvane {
namespace {

using Testing::ControlsFixture;

// The tests give finger positions as shares of r(), the knob's largest travel, so they hold
// whatever restriction the widget is built with.
class JoystickTest : public ControlsFixture {
 protected:
  void SetUp() override { Build(true); }
  Joystick& stick() { return moveStick(); }
  float r() { return stick().restriction; }
};

TEST_F(JoystickTest, KnobStartsCentredAndFollowsTheFingerInsideItsRange) {
  EXPECT_EQ(stick().stick->localPosition(), Engine::Vec3(0.0f));
  // Shares of 0.3 and -0.4 make a 3-4-5 triangle, so the progress, the length of the offset, is
  // 0.5.
  Pointer(At(stick(), {0.3f * r(), -0.4f * r()}), true);
  EXPECT_TRUE(stick().isHolding);
  EXPECT_NEAR(stick().xValue, 0.3f, 1e-5f);
  EXPECT_NEAR(stick().yValue, -0.4f, 1e-5f);
  EXPECT_NEAR(stick().progress, 0.5f, 1e-5f);
  EXPECT_NEAR(stick().stick->localPosition().x, 0.3f * r(), 1e-3f);

  Pointer(At(stick(), {-0.1f * r(), 0.0f}), true);  // a drag
  EXPECT_NEAR(stick().xValue, -0.1f, 1e-5f);
  EXPECT_EQ(stick().yValue, 0.0f);
}

TEST_F(JoystickTest, AnyOffsetCountsWithoutADeadZone) {
  Pointer(At(stick(), {1.0f, 0.0f}), true);
  EXPECT_GT(stick().xValue, 0.0f);
  EXPECT_NEAR(stick().progress, 1.0f / r(), 1e-5f);
}

TEST_F(JoystickTest, AFingerDraggedFarOutsideGivesFullTravelOnTheUnitCircle) {
  // The press has to land on the stick first, because one that starts outside takes no hold. The
  // drag then goes 5 r out and is cut to r, which leaves the direction 3/5 and 4/5.
  Pointer(At(stick(), {0.0f, 0.0f}), true);
  Pointer(At(stick(), {3.0f * r(), 4.0f * r()}), true);  // well outside the touch area: the drag still counts
  EXPECT_FLOAT_EQ(stick().progress, 1.0f);
  EXPECT_NEAR(stick().xValue, 0.6f, 1e-5f);
  EXPECT_NEAR(stick().yValue, 0.8f, 1e-5f);
  EXPECT_NEAR(std::hypot(stick().xValue, stick().yValue), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(Engine::Vec2(stick().stick->localPosition())), r(), 1e-3f);
}

TEST_F(JoystickTest, ReleasedItSnapsBackOrStaysWhereItWasLetGo) {
  // Both passes use the same stick; the first leaves it centred for the second.
  for (const bool snaps : {true, false}) {
    SCOPED_TRACE(snaps ? "snaps back" : "stays");
    stick().snapsBack = snaps;
    Pointer(At(stick(), {0.5f * r(), 0.0f}), true);
    Pointer(At(stick(), {0.5f * r(), 0.0f}), false);
    EXPECT_FALSE(stick().isHolding);
    EXPECT_FLOAT_EQ(stick().xValue, snaps ? 0.0f : 0.5f);
    EXPECT_FLOAT_EQ(stick().progress, snaps ? 0.0f : 0.5f);
    // Later frames must not pull a knob that stays back to the centre.
    Tick(10);
    EXPECT_FLOAT_EQ(stick().xValue, snaps ? 0.0f : 0.5f) << "and keeps it";
  }
}

TEST_F(JoystickTest, ATouchOutsideTheAreaDoesNotMoveIt) {
  Pointer({CentreOf(stick()).x + 1000.0f, CentreOf(stick()).y}, true);
  EXPECT_FALSE(stick().isHolding);
  EXPECT_EQ(stick().xValue, 0.0f);
}

TEST_F(JoystickTest, MeasuresInTheTouchAreasOwnCoordinates) {
  // A touch area elsewhere: the knob's offset is from that area's pivot, not from the stick widget's.
  Joystick& area = shootStick();
  // The press still lands on the stick itself, but its offset is now taken from the other area.
  // That lies far to the right, so the result is full travel with a negative x.
  stick().touchArea = &area;
  Pointer(At(stick(), {0.2f * r(), 0.0f}), true);
  EXPECT_FLOAT_EQ(stick().progress, 1.0f) << "the stick's own centre lies far from the area's pivot";
  EXPECT_LT(stick().xValue, 0.0f) << "the stick widget is left of the area";
}

}  // namespace
}  // namespace Orvane
