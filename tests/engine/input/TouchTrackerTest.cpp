/*
 * Feeds the touch tracker one list of finger events per frame and compares the touches it then
 * shows: their small reused ids, phases, positions and order. The Advance calls of a test are
 * consecutive frames of one tracker, so an expectation depends on the calls before it. A lifted
 * finger is still listed for one frame as Ended and is gone at the next Advance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/TouchTracker.h"

namespace Engine {
namespace {

TouchEvent Down(int64_t finger, float x, float y) { return {finger, TouchEventKind::Down, {x, y}}; }
TouchEvent Move(int64_t finger, float x, float y) { return {finger, TouchEventKind::Move, {x, y}}; }
TouchEvent Up(int64_t finger, float x, float y) { return {finger, TouchEventKind::Up, {x, y}}; }

struct Seen {
  int id;
  TouchPhase phase;
  Vec2 position;
};

// Compares in list order, so the order of the touches counts as well. The size is asserted first
// because the loop indexes touches by the length of expected.
void ExpectTouches(const TouchTracker& tracker, const std::vector<Seen>& expected, int frame) {
  const auto& touches = tracker.touches();
  ASSERT_EQ(touches.size(), expected.size()) << "frame " << frame;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(touches[i].fingerId, expected[i].id) << "frame " << frame << " touch " << i;
    EXPECT_EQ(touches[i].phase, expected[i].phase) << "frame " << frame << " touch " << i;
    EXPECT_EQ(touches[i].position, expected[i].position) << "frame " << frame << " touch " << i;
  }
}

TEST(TouchTracker, TwoFingersHeldAtOnceEachWithItsOwnId) {
  TouchTracker tracker;
  tracker.Advance({Down(101, 10, 10), Down(202, 300, 40)});
  ExpectTouches(tracker, {{0, TouchPhase::Began, {10, 10}}, {1, TouchPhase::Began, {300, 40}}}, 1);
  tracker.Advance({Move(101, 15, 12), Move(101, 20, 14)});
  ExpectTouches(tracker, {{0, TouchPhase::Moved, {20, 14}}, {1, TouchPhase::Stationary, {300, 40}}}, 2);
  // Both moves of the frame fold into one change, measured from the position shown in the frame
  // before: (20, 14) - (10, 10) = (10, 4).
  EXPECT_EQ(tracker.touches()[0].deltaPosition, Vec2(10, 4));
  EXPECT_EQ(tracker.touches()[1].deltaPosition, Vec2(0, 0));
  tracker.Advance({Up(101, 22, 14)});
  ExpectTouches(tracker, {{0, TouchPhase::Ended, {22, 14}}, {1, TouchPhase::Stationary, {300, 40}}}, 3);
  // The lifted finger's id is free again for the next finger; the other keeps its own.
  tracker.Advance({Down(303, 50, 60)});
  // The list keeps the order of arrival, not of ids: the new finger takes the free id 0 but comes
  // after the older touch 1.
  ExpectTouches(tracker, {{1, TouchPhase::Stationary, {300, 40}}, {0, TouchPhase::Began, {50, 60}}}, 4);
  tracker.Advance({Up(202, 300, 40), Up(303, 50, 60)});
  ExpectTouches(tracker, {{1, TouchPhase::Ended, {300, 40}}, {0, TouchPhase::Ended, {50, 60}}}, 5);
  tracker.Advance({});
  ExpectTouches(tracker, {}, 6);
}

TEST(TouchTracker, ATapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
  TouchTracker tracker;
  tracker.Advance({Down(7, 40, 40), Move(7, 44, 41), Up(7, 45, 41)});
  // The move and the lift wait for the next frame, so the touch is first shown exactly where it
  // came down.
  ExpectTouches(tracker, {{0, TouchPhase::Began, {40, 40}}}, 1);
  tracker.Advance({});
  ExpectTouches(tracker, {{0, TouchPhase::Ended, {45, 41}}}, 2);
  EXPECT_EQ(tracker.touches()[0].deltaPosition, Vec2(5, 1));
  tracker.Advance({});
  ExpectTouches(tracker, {}, 3);
}

TEST(TouchTracker, StrayEventsAndAFingerComingDownTwice) {
  TouchTracker tracker;
  // Moves and lifts of a finger that came down before anyone listened are not touches.
  tracker.Advance({Move(9, 1, 1), Up(9, 1, 1)});
  ExpectTouches(tracker, {}, 1);
  tracker.Advance({Down(5, 10, 10)});
  // Down again without a lift: the first touch ends where it was and a new one begins.
  tracker.Advance({Down(5, 80, 80)});
  // The ended touch still occupies id 0 in this frame, so the new one gets 1, and keeps it after 0
  // is free again.
  ExpectTouches(tracker, {{0, TouchPhase::Ended, {10, 10}}, {1, TouchPhase::Began, {80, 80}}}, 3);
  tracker.Advance({});
  ExpectTouches(tracker, {{1, TouchPhase::Stationary, {80, 80}}}, 4);
}

}  // namespace
}  // namespace Engine
