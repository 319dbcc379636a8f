// The safe circle's course as a function of the match clock: the first stage's wait and shrink, the stage floor,
// a size that arrives before the centre, the order of the draws, targets kept in the playing area, and the same
// course for the same seed however it is sampled.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "game/match/CircleSchedule.h"

namespace Orvane {
namespace {

// The course the circle had before it was scaled to the maps: 130 wide, a first target of 110, 30 s of wait.
CircleSettings Unscaled() {
  // Just the centre is set here; the widths, wait and speed the tests expect are the defaults of
  // CircleSettings.
  CircleSettings s;
  s.center = {0.0f, 0.0f};
  return s;
}

TEST(CircleSchedule, TheFirstStageWaitsThirtySecondsThenShrinksToItsTargetInAboutFiftySevenSeconds) {
  CircleSchedule schedule(Unscaled(), 99);
  // The last sample lies just inside the wait, so an early start of the shrink would show. The
  // timer counts down, reading 20 at 10 s.
  for (const double t : {0.0, 10.0, 29.99}) {
    const CircleState state = schedule.At(t);
    EXPECT_EQ(state.stage, 0);
    EXPECT_FLOAT_EQ(state.diameter, 130.0f) << t;
    EXPECT_EQ(state.center, Engine::Vec2(0.0f)) << t;
    EXPECT_FLOAT_EQ(state.targetDiameter, 110.0f) << "the marker already shows the next circle";
    EXPECT_NEAR(state.shrinkTimer, 30.0 - t, 1e-4);
  }
  // The size vector (130, 130) -> (110, 110) is 28.28 long; at 0.5 per second the diameter loses 0.5 / sqrt(2).
  const CircleState moving = schedule.At(40.0);
  EXPECT_EQ(moving.stage, 0);
  // Ten seconds into the shrink the diameter has lost 10 * 0.354 = 3.54, which leaves about
  // 126.46.
  EXPECT_NEAR(moving.diameter, 130.0f - 10.0f * 0.5f / std::sqrt(2.0f), 1e-3f);
  EXPECT_LT(moving.shrinkTimer, 0.0f);
  EXPECT_EQ(moving.center, Engine::Vec2(0.0f)) << "the first stage keeps its centre";
  // The shrink takes 28.28 / 0.5 = 56.57 s after the 30 s wait. The samples on either side of this
  // moment pin the change of stage.
  const double end = 30.0 + 20.0 * std::sqrt(2.0) / 0.5;
  EXPECT_NEAR(end, 86.57, 0.01);
  EXPECT_EQ(schedule.At(end - 0.01).stage, 0);
  const CircleState next = schedule.At(end + 0.001);
  EXPECT_EQ(next.stage, 1);
  EXPECT_NEAR(next.diameter, 110.0f, 1e-3f);
  // The tolerance covers the 0.001 s of the new wait that has already passed at this sample.
  EXPECT_GE(next.shrinkTimer, 1.0f - 0.01f) << "each later stage waits 1 to 6 s";
  EXPECT_LE(next.shrinkTimer, 6.0f);
  // The draw r lies between 3 and 12 and the diameter loses 2r, so the next target lies between 86
  // and 104.
  EXPECT_GE(next.targetDiameter, 110.0f - 24.0f);
  EXPECT_LE(next.targetDiameter, 110.0f - 6.0f);
}

struct FloorCase {
  float from;
  float expected;
};

class CircleScheduleFloor : public ::testing::TestWithParam<FloorCase> {};

// With r = 9 the diameter would lose 18: from 20 that is 2 < 5, so the target becomes the floor; the floor stays.
TEST_P(CircleScheduleFloor, ATargetBelowTheFloorThresholdTakesTheFloorDiameter) {
  CircleSettings settings = Unscaled();
  // Equal ends fix r at 9, so the expected diameters do not depend on the seed.
  settings.stageShrink = {9.0f, 9.0f};
  CircleStage stage;
  stage.toDiameter = GetParam().from;
  Engine::Random random(5);
  EXPECT_FLOAT_EQ(CircleSchedule::Next(stage, random, settings).toDiameter, GetParam().expected);
}

// From 23 the result is exactly 5, which is kept; from 22.9 it is 4.9, which drops to the floor of
// 2. A circle already at 2 stays there, and 60 loses the plain 18.
INSTANTIATE_TEST_SUITE_P(Cases, CircleScheduleFloor,
                         ::testing::Values(FloorCase{20.0f, 2.0f}, FloorCase{23.0f, 5.0f}, FloorCase{22.9f, 2.0f},
                                           FloorCase{2.0f, 2.0f}, FloorCase{60.0f, 42.0f}));

TEST(CircleSchedule, DrawsRThenTheCentresXAndYThenTheWait) {
  const CircleSettings settings = Unscaled();
  CircleStage stage;
  stage.toCenter = {1.0f, 2.0f};
  stage.toDiameter = 80.0f;
  Engine::Random random(42);
  // The twin replays the same sequence outside the schedule, so an extra, missing or reordered
  // draw inside Next would shift the values compared below.
  Engine::Random twin(42);
  const CircleStage next = CircleSchedule::Next(stage, random, settings);
  const float r = twin.Range(3.0f, 12.0f);
  // The centre may move by up to r on each axis, the same amount the radius loses.
  const float dx = twin.Range(-r, r);
  const float dy = twin.Range(-r, r);
  const float wait = twin.Range(1.0f, 6.0f);
  EXPECT_FLOAT_EQ(next.toDiameter, 80.0f - 2.0f * r);
  EXPECT_FLOAT_EQ(next.toCenter.x, 1.0f + dx);
  EXPECT_FLOAT_EQ(next.toCenter.y, 2.0f + dy);
  EXPECT_FLOAT_EQ(next.wait, wait);
  // A stage starts exactly where the one before it ended, so the circle does not jump between
  // stages.
  EXPECT_EQ(next.fromCenter, stage.toCenter);
  EXPECT_EQ(next.fromDiameter, 80.0f);
  EXPECT_EQ(next.index, 1);
}

TEST(CircleSchedule, ASizeThatArrivesFirstWaitsForTheCentre) {
  CircleStage stage;
  stage.wait = 1.0f;
  stage.fromCenter = {0.0f, 0.0f};
  stage.toCenter = {10.0f, 0.0f};
  stage.fromDiameter = 20.0f;
  stage.toDiameter = 18.0f;  // a size vector 2.83 long against a way of 10
  // The longer of the two ways sets the end: 1 s of wait plus 10 / 1 for the centre, not 2.83 / 1
  // for the size.
  EXPECT_NEAR(stage.End(1.0f), 11.0, 1e-6);
  const CircleState early = stage.StateAt(2.0, 1.0f);
  // One second into the movement the size vector has gone 1 of its 2.83, so the diameter has lost
  // 0.71, and the centre has gone 1 of its 10.
  EXPECT_NEAR(early.diameter, 20.0f - 1.0f / std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(early.center.x, 1.0f, 1e-5f);
  // Five seconds of movement exceed the 2.83 the size needs but not the 10 of the centre.
  const CircleState sized = stage.StateAt(6.0, 1.0f);
  EXPECT_FLOAT_EQ(sized.diameter, 18.0f) << "the size stays at its target";
  EXPECT_NEAR(sized.center.x, 5.0f, 1e-5f) << "while the centre goes on";
  EXPECT_LT(sized.shrinkTimer, 0.0f);
  // Far past the end at 11 s, both must rest on their targets instead of running on.
  const CircleState done = stage.StateAt(50.0, 1.0f);
  EXPECT_EQ(done.center, stage.toCenter);
  EXPECT_FLOAT_EQ(done.diameter, 18.0f);
}

TEST(CircleSchedule, TheSameSeedGivesTheSameCourseHoweverItIsSampled) {
  CircleSettings settings = Unscaled();
  // A short wait and a fast shrink fit several stages into 40 s. The first ends at 1 + 28.28 / 20
  // = 2.41 s and a later one lasts at most 6 + 33.94 / 20 = 7.70 s, so stage 4 begins by about
  // 25.5 s.
  settings.firstWait = 1.0f;
  settings.shrinkSpeed = 20.0f;
  CircleSchedule byFrames(settings, 7);
  CircleSchedule byJumps(settings, 7);
  CircleSchedule otherSeed(settings, 8);
  CircleState last;
  for (int frame = 0; frame <= 60 * 40; ++frame) last = byFrames.At(frame / 60.0);
  ASSERT_GE(last.stage, 4) << "the course went through several drawn stages";
  // The latest time comes first, so the smaller ones ask for stages already passed, which must
  // come back unchanged.
  for (const double t : {40.0, 12.5, 3.0, 33.3}) {
    const CircleState a = byFrames.At(t);
    const CircleState b = byJumps.At(t);
    // Compared exactly, without tolerance, because peers that sample at different moments must
    // agree on the course.
    EXPECT_EQ(a.stage, b.stage) << t;
    EXPECT_EQ(a.center, b.center) << t;
    EXPECT_EQ(a.diameter, b.diameter) << t;
    EXPECT_EQ(a.targetCenter, b.targetCenter) << t;
  }
  EXPECT_NE(byJumps.At(40.0).targetCenter, otherSeed.At(40.0).targetCenter);
}

TEST(CircleSchedule, TargetsStayInThePlayingAreaAndTheCourseEndsAtTheLastStage) {
  CircleSettings settings = Unscaled();
  settings.diameter = 10.0f;
  settings.firstTargetDiameter = 4.0f;
  settings.firstWait = 0.0f;
  settings.shrinkSpeed = 100.0f;
  // Short waits and a high speed keep the stages brief, so the loop can run through to the last
  // one.
  settings.stageWait = {0.0f, 0.1f};
  // The area is narrower than the offsets of up to 12 that can be drawn, so targets would leave it
  // if they were not held back.
  settings.areaMin = {-3.0f, -2.0f};
  settings.areaMax = {3.0f, 2.0f};
  CircleSchedule schedule(settings, 3);
  CircleState state;
  for (double t = 0.0; t < 3000.0; t += 0.5) {
    state = schedule.At(t);
    ASSERT_GE(state.targetCenter.x, -3.0f);
    ASSERT_LE(state.targetCenter.x, 3.0f);
    ASSERT_GE(state.targetCenter.y, -2.0f);
    ASSERT_LE(state.targetCenter.y, 2.0f);
    // The first target of 4 less at least 6 falls below the threshold, so the second stage already
    // aims at 2. The first shrink takes 8.49 / 100 = 0.08 s and is over by the sample at 0.5 s.
    ASSERT_FLOAT_EQ(state.targetDiameter, t == 0.0 ? 4.0f : 2.0f) << "below 5 every target is the floor";
  }
  EXPECT_EQ(state.stage, CircleSchedule::kMaxStages - 1);
  EXPECT_EQ(schedule.At(1e9).stage, CircleSchedule::kMaxStages - 1) << "a far clock draws no more stages";
}

}  // namespace
}  // namespace Orvane
