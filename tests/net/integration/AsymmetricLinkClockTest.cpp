// The synchronised clock on loopback links whose two directions differ: a time exchange cannot tell which
// way the delay lies, so the clock is off by half the difference, and never by more than half the round trip.

#include <gtest/gtest.h>

#include <cmath>

#include "net/support/LoopbackHarness.h"

using namespace Net;
using namespace NetTest;

namespace {

TEST(AsymmetricLinkClock, TheClockIsOffByHalfTheExtraDelayUpAndWithinHalfTheRoundTrip) {
  for (const double extraUp : {0.0, 0.1, 0.3}) {
    SCOPED_TRACE(extraUp);
    LoopbackSettings link{0.02, 0.0, 0.0, 1};
    link.extraLatencyToServer = extraUp;
    LoopbackHarness h(link);
    Peer& a = h.Connect("Ann");
    h.Run(1.0);
    ASSERT_TRUE(a->IsTimeSynced());
    const double error = a->ServerTime() - h.Server().ServerTime();
    const double roundTrip = a->RoundTripTime();
    // Frames quantise each leg by up to one frame.
    EXPECT_NEAR(roundTrip, 2 * link.latency + extraUp, 2 * LoopbackHarness::kFrame);
    EXPECT_NEAR(error, extraUp / 2, LoopbackHarness::kFrame);
    EXPECT_LE(std::fabs(error), roundTrip / 2 + 1e-9);
  }
}

}  // namespace
