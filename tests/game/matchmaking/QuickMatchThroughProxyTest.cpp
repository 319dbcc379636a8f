// Over real UDP: two players reach the real server program through an impairment proxy (60 ms ± 20 ms, 5 %
// loss, a little duplication and holding back, both ways), quick-match, wait while bots fill the room, load the
// match scene and count down to one start time on clocks that agree within their round trips. Frames run with a
// short sleep; every wait is bounded in frames and in real time, and everything stays on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "game/harness/EnetPeers.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/QuickMatchFlow.h"
#include "game/match/GameManager.h"
#include "support/ServerProcess.h"
#include "support/UdpImpairmentProxy.h"

namespace Orvane {
namespace {

using Testing::EnetPeers;
using Testing::MatchFixture;
using Testing::QuickMatchFlow;
using Testing::StreamLog;

TEST(QuickMatchThroughProxy, TwoPlayersMeetOnALossyJitteryLinkAndCountDownToOneStart) {
  NetTest::ServerProcess server;
  ASSERT_TRUE(server.Running());
  const uint16_t port = server.Port();
  ASSERT_NE(port, 0);
  NetTest::Impairment link;
  link.latency = 0.04;
  link.jitter = 0.04;  // 40 + [0, 40] ms: 60 ms ± 20 ms
  link.loss = 0.05;
  link.duplicate = 0.02;
  link.reorder = 0.02;
  NetTest::UdpImpairmentProxy proxy(port, link, link, 21);
  ASSERT_TRUE(proxy.Start());

  constexpr size_t kPeers = 2;
  constexpr int kRoomSize = 4;
  const char* const names[kPeers] = {"Ann", "Bo"};
  std::array<StreamLog, kPeers> logs;
  EnetPeers network(proxy.Port(), std::chrono::seconds(25));
  for (size_t i = 0; i < kPeers; ++i) {
    network.AddPeer([&, i](GameApplication& app) { QuickMatchFlow::SetUpPeer(app, names[i], kRoomSize, logs[i]); });
  }
  const std::vector<GameApplication*> peers = network.peers();

  // Between frames: each peer's worst best round trip so far, and the longest frame in real time (the two
  // peers run their frames one after the other, so their clocks are read up to a frame apart).
  std::array<double, kPeers> maxRoundTrip{};
  std::chrono::steady_clock::duration longestFrame{};
  auto lastFrame = std::chrono::steady_clock::now();
  const auto step = [&](const std::function<bool()>& done, int maxFrames) {
    return network.StepUntil(
        [&] {
          const auto now = std::chrono::steady_clock::now();
          longestFrame = std::max(longestFrame, now - lastFrame);
          lastFrame = now;
          for (size_t i = 0; i < kPeers; ++i) {
            maxRoundTrip[i] = std::max(maxRoundTrip[i], peers[i]->net().client().RoundTripTime());
          }
          return done();
        },
        maxFrames);
  };
  QuickMatchFlow flow(peers, step);
  MatchFixture match(peers, step);

  ASSERT_TRUE(flow.AllInLobby(3000));
  ASSERT_TRUE(flow.SearchInTurn(3000));
  ASSERT_TRUE(flow.AllInMatch(6000));
  for (size_t i = 0; i < kPeers; ++i) {
    const auto* bots = Net::FindAs<std::vector<std::string>>(peers[i]->net().client().RoomProperties(), "botNames");
    ASSERT_NE(bots, nullptr) << names[i];
    EXPECT_EQ(bots->size(), static_cast<size_t>(kRoomSize) - kPeers) << names[i];
  }

  ASSERT_TRUE(match.StepUntilRunning(kRoomSize));
  EXPECT_TRUE(match.OneCountdownAndClock());
  for (size_t i = 0; i < kPeers; ++i) {
    EXPECT_GT(match.On(i, [&] { return match.gm(i)->countdown(); }), 0.0f) << "the countdown is still running";
  }
  const auto countedDown = [&] {
    for (size_t i = 0; i < kPeers; ++i) {
      if (match.On(i, [&] { return match.gm(i)->countdown(); }) > 0.0f) return false;
    }
    return true;
  };
  ASSERT_TRUE(match.StepUntil(countedDown, 6000));
  match.Step(1);
  const double frame = std::chrono::duration<double>(longestFrame).count();
  EXPECT_TRUE(match.ClocksAgree(static_cast<float>((maxRoundTrip[0] + maxRoundTrip[1]) / 2 + frame)));
  for (size_t i = 0; i < kPeers; ++i) {
    EXPECT_GT(maxRoundTrip[i], 2 * link.latency) << "the clock exchanges went through the proxy";
    EXPECT_FALSE(match.gm(i)->isGameOver);
  }
  EXPECT_TRUE(Testing::StreamsInOrder({&logs[0], &logs[1]}));
  for (size_t i = 0; i < kPeers; ++i) {
    const int32_t other = peers[1 - i]->net().client().LocalActor();
    EXPECT_TRUE(std::any_of(logs[i].read.begin(), logs[i].read.end(),
                            [&](const StreamLog::Read& read) { return read.writer == other; }))
        << names[i] << " applied none of the other's state";
  }
  EXPECT_FALSE(network.OutOfTime());

  proxy.Stop();
  const auto up = proxy.ToServer(), down = proxy.ToClient();
  EXPECT_GT(up.dropped, 0u);
  EXPECT_GT(down.dropped, 0u);
  EXPECT_GT(up.duplicated + down.duplicated, 0u);
  EXPECT_EQ(server.Terminate(5.0), 0);
}

}  // namespace
}  // namespace Orvane
