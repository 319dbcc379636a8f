// A whole match over ENet against the real server program: three peers and two bots meet in a room, load
// the match scene, count down, share one match clock, lose their combatants one by one and end on the
// master's rankings. Frames run with a short sleep; every wait is bounded in frames and in real time.
#include <gtest/gtest.h>

#include <chrono>

#include "game/harness/EnetPeers.h"
#include "game/harness/MatchFixture.h"
#include "game/match/GameManager.h"
#include "support/ServerProcess.h"

namespace Orvane {
namespace {

using Testing::EnetPeers;
using Testing::MatchFixture;
using Testing::MatchRoomSetup;

TEST(MatchScenario, ThreePeersAndTwoBotsPlayToTheRankingsOverEnet) {
  NetTest::ServerProcess server;
  ASSERT_TRUE(server.Running());
  const uint16_t port = server.Port();
  ASSERT_NE(port, 0);

  EnetPeers network(port, std::chrono::seconds(20));
  for (int i = 0; i < 3; ++i) network.AddPeer(&MatchFixture::RegisterContent);
  MatchFixture match(network.peers(), [&network](const std::function<bool()>& done, int maxFrames) {
    return network.StepUntil(done, maxFrames);
  });
  const std::vector<std::string> humans{"Ann", "Bo", "Cy"};
  const std::vector<std::string> bots{"Rex", "Zed"};
  ASSERT_TRUE(match.JoinRoom(MatchRoomSetup::Of(humans, bots)));
  ASSERT_TRUE(match.LoadMatch());
  ASSERT_TRUE(match.StepUntilRunning(5));
  EXPECT_TRUE(match.OneCountdownAndClock());
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_GT(match.On(p, [&] { return match.gm(p)->countdown(); }), 0.0f) << "the match runs during the countdown";
  }

  // The countdown runs out on the service clock, which every peer reads alike.
  const auto countedDown = [&] {
    for (size_t p = 0; p < 3; ++p) {
      if (match.On(p, [&] { return match.gm(p)->countdown(); }) > 0.0f) return false;
    }
    return true;
  };
  ASSERT_TRUE(match.StepUntil(countedDown, 6000));
  match.Step(1);
  EXPECT_TRUE(match.ClocksAgree(0.1f));
  for (size_t p = 0; p < 3; ++p) EXPECT_GE(match.gm(p)->remainingGameTime(), 2) << p;

  // Bo watches; the bots fall on the master, the humans on their own peers.
  ASSERT_TRUE(match.DefeatInTurn({"Rex", "Ann", "Zed", "Bo"}, 1));
  ASSERT_TRUE(match.StepUntilAllRanked());
  std::vector<std::string> everyone = humans;
  everyone.insert(everyone.end(), bots.begin(), bots.end());
  EXPECT_TRUE(match.RankedAlike("Cy", everyone));
  EXPECT_FALSE(network.OutOfTime());
  EXPECT_EQ(server.Terminate(5.0), 0);
}

}  // namespace
}  // namespace Orvane
