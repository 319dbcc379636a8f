// The match lifecycle across peers: readiness, countdown, start, master hand-over, participants leaving, the
// lone peer, the end with rankings and draw, and the way back to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/combat/PlayerController.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"
#include "game/session/NetworkView.h"
#include "game/session/RoomCallbacks.h"
#include "net/server/ServerCore.h"

namespace Orvane {
namespace {

using Testing::MatchFixture;
using Testing::MatchRoomSetup;
using Testing::MultiPeerHarness;

// Upper limit in frames for each wait below. At 60 frames a second that is 10 s of match time,
// after which StepUntil gives up and the assertion around it fails.
constexpr int kFrames = 600;

// Records the game time of every "gameStartTime" change its scene sees, with the value. Added after the match
// manager on its object, it hears of a master switch after the manager has handled it.
class StartTimeRecorder : public Engine::Component, public RoomCallbacks {
 public:
  // The table holds only the keys that changed, so a change without "gameStartTime" is skipped. A
  // write that repeats the old value still counts, which the lone-peer test needs: it writes 0.0
  // again and again.
  void OnRoomPropertiesUpdate(const Net::Hashtable& changed) override {
    if (const double* value = Net::FindAs<double>(changed, "gameStartTime")) {
      writes.emplace_back(app().time().time, *value);
    }
  }
  // Freezes the number of writes seen up to the switch. Writes that arrive later lengthen the list
  // but leave this number alone.
  void OnMasterClientSwitched(const NetPlayer&) override { writesBySwitch = writes.size(); }
  std::vector<std::pair<float, double>> writes;
  size_t writesBySwitch = 0;
};

// Reads the room as this one peer sees it. A missing "started" counts as not started.
bool RoomStarted(GameApplication& app) {
  const bool* started = Net::FindAs<bool>(app.net().client().RoomProperties(), "started");
  return started && *started;
}

TEST(GameManagerLifecycle, TheCountdownWaitsWhileARealParticipantStillHasMinusOne) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ASSERT_TRUE(match.JoinRoom(MatchRoomSetup::Of({"Ann", "Bo"})));
  // Bo never reaches the match scene, so its "score" stays -1.
  match.peer(1).net().client().SetAutomaticallySyncScene(false);
  // Has to follow the line that turns off Bo's scene sync, or the load would take Bo along into
  // the match scene.
  match.peer(0).net().client().LoadLevel(GameContent::kMatchScene);
  harness.Step(300);  // 5 s: the readiness check ran many times
  ASSERT_NE(match.gm(0), nullptr);
  EXPECT_FALSE(match.gm(0)->countdownStarted());
  EXPECT_FALSE(match.peer(0).net().client().RoomProperties().count("gameStartsIn"));

  // Once Bo reports 0 the master announces, but with a single combatant the match never starts.
  match.On(1, [&] { match.peer(1).net().LocalPlayer()->SetCustomProperties({{"score", Net::Value(int32_t{0})}}); });
  // Bo's score is set through his own player while he is still outside the match scene: the check
  // looks at the shared property, not at where he is.
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(0)->countdownStarted(); }, kFrames));
  const double* startsIn = Net::FindAs<double>(match.peer(0).net().client().RoomProperties(), "gameStartsIn");
  ASSERT_NE(startsIn, nullptr);
  // "gameStartsIn" is a moment on the service clock, not a duration. With a service time of 7.0
  // and a preparation of 3 s it holds about 10.0; the tolerance covers the frames since the write.
  EXPECT_NEAR(*startsIn - match.peer(0).net().ServerTime(), match.gm(0)->preparationTime, 0.05);
  harness.Step(300);
  // Only Ann's combatant exists, as Bo never loaded the scene. Five more seconds show that
  // readiness alone does not start the match.
  EXPECT_EQ(match.gm(0)->playerControllers.size(), 1u);
  EXPECT_FALSE(match.gm(0)->gameStarted);
  EXPECT_FALSE(RoomStarted(match.peer(0)));
  EXPECT_FALSE(match.gm(0)->isGameOver);
}

// Pins the order of the start: the announcement is written in one frame, and the master starts in
// the next as soon as enough combatants exist. The countdown goes on running after that.
TEST(GameManagerLifecycle, TwoHumansStartInTheFrameAfterTheAnnouncementNotWhenTheCountdownEnds) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ASSERT_TRUE(match.JoinRoom(MatchRoomSetup::Of({"Ann", "Bo"})));
  ASSERT_TRUE(match.LoadMatch());
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(0)->countdownStarted(); }, kFrames));
  // The master announces once no participant has -1 left, so its own view of the room must already
  // show 0 for both.
  for (const Net::Player& player : match.peer(0).net().client().Players()) {
    EXPECT_EQ(*Net::FindAs<int32_t>(player.props, "score"), 0) << player.nickname;
  }
  ASSERT_EQ(match.gm(0)->playerControllers.size(), 2u);
  EXPECT_FALSE(match.gm(0)->doneGameStart) << "the countdown is written after this frame's update";

  // A single frame is the point of this test. Any longer wait would also pass if the start came
  // later.
  harness.Step(1);
  EXPECT_TRUE(match.gm(0)->doneGameStart);
  EXPECT_TRUE(RoomStarted(match.peer(0)));
  // Had the start waited for the countdown to end, next to nothing would be left here.
  EXPECT_GT(match.On(0, [&] { return match.gm(0)->countdown(); }), 2.5f);
  // The readiness check is a repeating call. It has to stop with the start, here on the master and
  // below on the other peer.
  EXPECT_FALSE(match.gm(0)->IsInvoking("CheckIfAllPlayersReady"));

  // Bo learns of the start and of the clock through the room's properties, which need not arrive
  // in the same frame, so the wait covers both.
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(1)->gameStarted && match.gm(1)->startTime > 0; }, kFrames));
  // This flag marks the peer that performed the start. A peer that only follows has gameStarted
  // without it.
  EXPECT_FALSE(match.gm(1)->doneGameStart);
  // Exact equality holds because both peers take over the one written number and do not measure a
  // start of their own.
  EXPECT_EQ(match.gm(1)->startTime, match.gm(0)->startTime);
  EXPECT_FALSE(match.gm(1)->IsInvoking("CheckIfAllPlayersReady"));
  EXPECT_FALSE(match.gm(1)->isGameOver);
}

TEST(GameManagerLifecycle, AMasterLeavingDuringTheCountdownHandsTheStartToTheNewMaster) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 3);
  ASSERT_TRUE(match.JoinRoom(MatchRoomSetup::Of({"Ann", "Bo", "Cy"})));
  ASSERT_TRUE(match.LoadMatch());
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(0)->countdownStarted(); }, kFrames));
  ASSERT_FALSE(match.gm(0)->doneGameStart);
  auto& boWrites = match.gm(1)->object().AddComponent<StartTimeRecorder>();
  auto& cyWrites = match.gm(2)->object().AddComponent<StartTimeRecorder>();
  match.On(0, [&] { match.gm(0)->QuitMatch(); });

  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(1)->gameStarted && match.gm(2)->gameStarted; }, kFrames));
  EXPECT_TRUE(match.peer(1).net().client().IsMaster());
  EXPECT_TRUE(match.gm(1)->doneGameStart) << "the new master wrote \"started\"";
  EXPECT_FALSE(match.gm(2)->doneGameStart);
  ASSERT_TRUE(harness.StepUntil(
      [&] { return match.gm(1)->startTime > 0 && match.gm(1)->startTime == match.gm(2)->startTime; }, kFrames));
  // Own writes are seen at once, so a write inside the switch handling means that peer wrote its own.
  EXPECT_EQ(boWrites.writesBySwitch, 1u);
  EXPECT_EQ(cyWrites.writesBySwitch, 1u);
  EXPECT_EQ(match.gm(1)->playerControllers.size(), 3u) << "Ann's combatant stays in the room";
  EXPECT_EQ(match.gm(2)->playerControllers.size(), 3u);
  EXPECT_EQ(harness.network().Server().Stats().refused, 0u) << "anyone may write the clock on a switch";

  ASSERT_TRUE(harness.StepUntil([&] { return match.peer(0).scene().name() == GameManager::kMainMenuScene; }, kFrames));
  EXPECT_EQ(match.peer(0).dataCarrier().message, "");
  EXPECT_EQ(match.peer(0).match().instance, nullptr);
}

TEST(GameManagerLifecycle, AParticipantLeavingMidMatchLeavesItsCombatantAndTheLonePeerResetsTheClock) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ASSERT_TRUE(match.StartMatch(MatchRoomSetup::Of({"Ann", "Bo"})));
  auto& recorder = match.gm(0)->object().AddComponent<StartTimeRecorder>();
  match.On(1, [&] { match.gm(1)->QuitMatch(); });
  ASSERT_TRUE(harness.StepUntil([&] { return match.peer(0).net().client().PlayerCount() == 1; }, kFrames));
  // Taken in the frame in which the player count has dropped, so the first recorded write may
  // differ from it by one frame at most.
  const float departure = match.peer(0).time().time;
  harness.Step(150);  // 2.5 s

  EXPECT_EQ(match.gm(0)->playerControllers.size(), 2u) << "the leaver's combatant stays";
  EXPECT_FALSE(match.gm(0)->isGameOver);
  EXPECT_TRUE(match.gm(0)->playerRankings.empty());
  // 2.5 s hold the departure write and about five repeats. Asking for five in all leaves room for
  // where the repeats fall.
  ASSERT_GE(recorder.writes.size(), 5u) << "one at the departure, then every 0.5 s";
  EXPECT_NEAR(recorder.writes[0].first, departure, harness.frameTime() + 1e-4) << "written on the departure";
  for (size_t i = 0; i < recorder.writes.size(); ++i) {
    EXPECT_EQ(recorder.writes[i].second, 0.0);
    // The gap between the first two writes is left out, because the departure need not fall on the
    // beat of the repeats. A departure at 10.2 with a repeat at 10.5 gives 0.3; from there on the
    // gaps are 0.5.
    if (i > 1) {
      EXPECT_NEAR(recorder.writes[i].first - recorder.writes[i - 1].first, 0.5f, 0.02f) << i;
    }
  }
  EXPECT_EQ(match.gm(0)->startTime, 0.0);
  // The elapsed time is the service time minus the start, so a start of 0 leaves the service time
  // itself.
  EXPECT_NEAR(match.gm(0)->elapsedTime, match.peer(0).net().ServerTime(), 0.05) << "the clock shows service time";
  EXPECT_EQ(harness.network().Server().Stats().refused, 0u) << "anyone alone may write the clock";

  ASSERT_TRUE(harness.StepUntil([&] { return match.peer(1).scene().name() == GameManager::kMainMenuScene; }, kFrames));
  EXPECT_EQ(match.peer(1).dataCarrier().message, "");
}

// Another participant leaving shows one "left the match" line in the kill feed and rebuilds the boards once, on
// every peer that stays. (With bots, the refreshed bot scores rebuild them once more per combatant, each of
// which reacts to participant changes.)
TEST(GameManagerLifecycle, AParticipantLeavingGivesOneLeftTheGameLineAndOneBoardsRefresh) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 3);
  ASSERT_TRUE(match.StartMatch(MatchRoomSetup::Of({"Ann", "Bo", "Cy"})));
  struct Seen {
    std::vector<std::string> lines;
    int refreshes = 0;
  } seen[2];
  for (size_t p = 0; p < 2; ++p) {
    match.gm(p)->hooks.displayLeftTheGame = [&, p](const std::string& line) { seen[p].lines.push_back(line); };
    match.gm(p)->hooks.updateBoards = [&, p] { ++seen[p].refreshes; };
  }
  match.On(2, [&] { match.gm(2)->QuitMatch(); });
  ASSERT_TRUE(harness.StepUntil(
      [&] {
        return match.peer(0).net().client().PlayerCount() == 2 && match.peer(1).net().client().PlayerCount() == 2;
      },
      kFrames));
  harness.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(seen[p].lines, std::vector<std::string>{"Cy left the match"});
    EXPECT_EQ(seen[p].refreshes, 1);
  }
}

// One way for a match to end. The index into deaths runs over the humans first and then the bots.
struct EndCase {
  const char* name;
  std::vector<std::string> humans;
  std::vector<std::string> bots;
  std::vector<int> deaths;  ///< per participant, in match-list order
  // The last human quits before the combatants are destroyed and so is missing from the rankings.
  bool lastHumanLeaves;
  bool draw;
  size_t ranked;
};

// The listing shows the printed value: the case's name, never its bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class GameManagerEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(GameManagerEnd, TheMasterRanksEveryParticipantAndDecidesTheDraw) {
  const EndCase& c = GetParam();
  MultiPeerHarness harness;
  MatchFixture match(harness, c.humans.size());
  ASSERT_TRUE(match.StartMatch(MatchRoomSetup::Of(c.humans, c.bots)));
  std::vector<std::string> names = c.humans;
  names.insert(names.end(), c.bots.begin(), c.bots.end());
  for (size_t i = 0; i < names.size(); ++i) {
    if (c.deaths[i]) match.AddDeaths(names[i], c.deaths[i]);
  }
  harness.Step(10);
  std::vector<int32_t> views;
  for (size_t i = 1; i < names.size(); ++i) views.push_back(match.CombatantViewOf(0, names[i]));
  if (c.lastHumanLeaves) {
    match.On(c.humans.size() - 1, [&] { match.gm(c.humans.size() - 1)->QuitMatch(); });
    harness.Step(10);
  }
  for (int32_t view : views) ASSERT_TRUE(match.DestroyFromController(view));

  ASSERT_TRUE(harness.StepUntil([&] { return !match.gm(0)->playerRankings.empty(); }, kFrames));
  EXPECT_TRUE(match.gm(0)->isGameOver);
  EXPECT_EQ(match.gm(0)->playerRankings.size(), c.ranked);
  EXPECT_EQ(match.On(0, [] { return GameManager::isDraw(); }), c.draw);
  EXPECT_EQ(*Net::FindAs<bool>(match.peer(0).net().client().RoomProperties(), "draw"), c.draw);
  for (size_t i = 1; i < match.gm(0)->playerRankings.size(); ++i) {
    auto deathsOf = [&](const std::string& n) {
      return c.deaths[std::find(names.begin(), names.end(), n) - names.begin()];
    };
    EXPECT_LE(deathsOf(match.gm(0)->playerRankings[i - 1]), deathsOf(match.gm(0)->playerRankings[i]));
  }
}

// OneParticipantLeft has the same deaths as EqualDeaths, yet ends with one ranked and no draw: the
// one who left is not compared.
INSTANTIATE_TEST_SUITE_P(
    GameManager, GameManagerEnd,
    ::testing::Values(EndCase{"EqualDeaths", {"Ann", "Bo"}, {}, {1, 1}, false, true, 2},
                      EndCase{"DifferentDeaths", {"Ann", "Bo"}, {}, {0, 1}, false, false, 2},
                      EndCase{"OneParticipantLeft", {"Ann", "Bo"}, {}, {1, 1}, true, false, 1},
                      EndCase{"BotsWithEqualDeaths", {"Ann"}, {"Rex", "Zed"}, {2, 2, 2}, false, true, 3},
                      EndCase{"BotsWithDifferentDeaths", {"Ann"}, {"Rex", "Zed"}, {0, 2, 1}, false, false, 3}));

// Any member may write the shared times; a value that is not a service time (not finite, negative, beyond any
// clock) is ignored where it is read, so the countdown and the match clock keep the last good value.
TEST(GameManagerLifecycle, SharedTimesThatAreNotServiceTimesAreIgnored) {
  // 2e9 is finite and positive, so only an upper limit on service times rejects it; -1.0 needs the
  // lower one.
  const double kNotTimes[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -1.0, 2e9};
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ASSERT_TRUE(match.JoinRoom(MatchRoomSetup::Of({"Ann", "Bo"})));
  ASSERT_TRUE(match.LoadMatch());
  // Bo writes a countdown that is no time as the level loads: the master's own announcement still counts down.
  match.On(1, [&] { match.peer(1).net().client().SetRoomProperties({{"gameStartsIn", Net::Value(std::nan(""))}}); });
  ASSERT_TRUE(match.StepUntilRunning(2));
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_TRUE(std::isfinite(match.gm(p)->gameStartsIn)) << "peer " << p;
    EXPECT_EQ(match.gm(p)->gameStartsIn, match.gm(0)->gameStartsIn);
  }
  EXPECT_TRUE(match.OneCountdownAndClock());

  // The last good value, read once before the loop. No write in the loop may move either peer away
  // from it.
  const double start = match.gm(0)->startTime;
  for (double notATime : kNotTimes) {
    SCOPED_TRACE(notATime);
    match.On(1, [&] {
      match.peer(1).net().client().SetRoomProperties(
          {{"gameStartTime", Net::Value(notATime)}, {"gameStartsIn", Net::Value(notATime)}});
    });
    // Enough frames for the write to reach both peers, so that an unchanged value means it was
    // ignored and not merely late.
    harness.Step(5);
    for (size_t p = 0; p < 2; ++p) {
      const GameManager& gm = *match.gm(p);
      EXPECT_EQ(gm.startTime, start) << "peer " << p;
      EXPECT_EQ(gm.gameStartsIn, match.gm(0)->gameStartsIn) << "peer " << p;
      const double elapsed = match.peer(p).net().ServerTime() - start;
      EXPECT_NEAR(gm.elapsedTime, elapsed, 0.05) << "peer " << p;
      // Despite its name the field counts up: it is the elapsed time cut to whole seconds, so 12.9
      // gives 12.
      EXPECT_EQ(gm.remainingTime, static_cast<int>(gm.elapsedTime)) << "peer " << p;
    }
  }
  EXPECT_FALSE(match.gm(0)->isGameOver);
}

TEST(GameManagerLifecycle, LosingTheConnectionGoesBackToTheMenuWithTheMessage) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ASSERT_TRUE(match.StartMatch(MatchRoomSetup::Of({"Ann", "Bo"})));
  // Drops the connection itself and does not call QuitMatch, which is what makes the menu carry a
  // message.
  match.On(1, [&] { match.peer(1).net().client().Disconnect(); });
  ASSERT_TRUE(harness.StepUntil([&] { return match.peer(1).scene().name() == GameManager::kMainMenuScene; }, kFrames));
  EXPECT_EQ(match.peer(1).dataCarrier().message, GameManager::kDisconnectedMessage);
}

}  // namespace
}  // namespace Orvane
