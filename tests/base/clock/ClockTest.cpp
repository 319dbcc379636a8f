/*
 * Checks that time never runs backwards, on a clock moved by hand and on one that runs by itself.
 */
#include <gtest/gtest.h>

#include "base/clock/ManualClock.h"
#include "base/clock/SteadyClock.h"

namespace Base {
namespace {

TEST(ManualClockTest, MovesOnlyForwardAndOnlyWhenTold) {
  // The times used here are exact in binary, so they can be compared with EXPECT_EQ.
  ManualClock clock(10.0);
  EXPECT_EQ(clock.Now(), 10.0);
  clock.Advance(0.25);
  EXPECT_EQ(clock.Now(), 10.25);
  clock.Advance(-5.0);
  EXPECT_EQ(clock.Now(), 10.25);
  clock.Set(9.0);
  EXPECT_EQ(clock.Now(), 10.25);
  clock.Set(12.0);
  EXPECT_EQ(clock.Now(), 12.0);
}

TEST(SteadyClockTest, CountsFromItsConstructionAndNeverRunsBack) {
  SteadyClock clock;
  double last = clock.Now();
  EXPECT_GE(last, 0.0);
  EXPECT_LT(last, 1.0);
  for (int i = 0; i < 1000; ++i) {
    const double now = clock.Now();
    // Two quick readings may be equal, hence GE and not GT.
    ASSERT_GE(now, last);
    last = now;
  }
}

}  // namespace
}  // namespace Base
