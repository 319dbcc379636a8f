// Spawning, the synthetic bot participants, the combatant's owner, the kill announcement, emotes, the bot
// watcher, and the whole match of three humans and three bots.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "base/log/LogCapture.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/combat/PlayerController.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/BotSpawner.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/session/NetworkView.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

using Testing::MatchFixture;
using Testing::MatchRoomSetup;
using Testing::MultiPeerHarness;

// The most frames a single wait may take before its test fails.
constexpr int kFrames = 600;

// Answers "Emote" on a combatant; the ids go to a list that outlives the combatant.
class EmoteRecorder : public Engine::Component {
 public:
  void Awake() override { RegisterMethod("Emote", &EmoteRecorder::Emote); }
  // Uses the list without a check, so `ids` has to be set before the first emote arrives; the test
  // does so as it adds the component.
  void Emote(int id) { ids->push_back(id); }
  std::vector<int>* ids = nullptr;
};

std::vector<std::string> Names(const std::vector<NetPlayerPtr>& players) {
  std::vector<std::string> names;
  for (const NetPlayerPtr& player : players) names.push_back(player->name());
  return names;
}

TEST(MatchParticipants, TheMasterSpawnsEveryoneOnDistinctPointsAndLogsEachChoice) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ASSERT_TRUE(match.JoinRoom(MatchRoomSetup::Of({"Ann", "Bo"}, {"Rex", "Zed", "Kit"})));
  // Captured before the match scene loads, because the spawn choices are logged while it starts.
  Base::LogCapture master(match.peer(0).log());
  Base::LogCapture other(match.peer(1).log());
  ASSERT_TRUE(match.LoadMatch());
  // Five combatants on each peer: two humans and three bots.
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(0)->playerControllers.size() == 5 &&
                                             match.gm(1)->playerControllers.size() == 5; }, kFrames));

  // Counts lines made of the prefix and then digits only: "aispawnpoint3" counts, "aispawnpoint 3"
  // does not. The length check is needed because all_of is true for an empty range, so the bare
  // prefix would count too.
  auto count = [](const Base::LogCapture& log, const std::string& prefix) {
    return std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& line) {
      return line.rfind(prefix, 0) == 0 && line.size() > prefix.size() &&
             std::all_of(line.begin() + static_cast<long>(prefix.size()), line.end(), ::isdigit);
    });
  };
  // A peer chooses the point for its own human, and the master also chooses for the three bots, so
  // the other peer logs no bot choice.
  EXPECT_EQ(count(master, "playerspawnpoint"), 1);
  EXPECT_EQ(count(master, "aispawnpoint"), 3);
  EXPECT_EQ(count(other, "playerspawnpoint"), 1);
  EXPECT_EQ(count(other, "aispawnpoint"), 0);
  // The field is a single number although three bots were placed, so the test asks only that a
  // line with that number exists.
  EXPECT_TRUE(master.Contains("aispawnpoint" + std::to_string(match.gm(0)->aispawnpoint)));
  EXPECT_TRUE(other.Contains("playerspawnpoint" + std::to_string(match.gm(1)->playerspawnpoint)));

  GameMap& masterMap = *match.gm(0)->maps.at(0);
  GameMap& otherMap = *match.gm(1)->maps.at(0);
  // A point is removed from the list once taken. From N points the master takes four, one for Ann
  // and three for the bots, and the other peer takes one, so both sides of the comparison come
  // back to N.
  EXPECT_EQ(masterMap.playerSpawnPoints.size() + 4, otherMap.playerSpawnPoints.size() + 1)
      << "each peer takes points from its own copy";
  std::set<std::pair<float, float>> positions;
  for (PlayerController* controller : match.gm(0)->playerControllers) {
    const Engine::Vec3 p = controller->transform().position();
    // Bo's combatant is left out: his peer chose from its own full list, so his point may be one
    // the master used as well.
    if (controller->isBot() || controller->IsPlayerOurs()) positions.insert({p.x, p.y});
  }
  EXPECT_EQ(positions.size(), 4u) << "the master's own combatant and its three bots stand apart";
}

struct MapCase {
  int storedMap;
  int32_t roomMap;
};

// Names the case in test listings, e.g. "Stored2_Room0".
void PrintTo(const MapCase& c, std::ostream* os) { *os << "Stored" << c.storedMap << "_Room" << c.roomMap; }

class MatchShownMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(MatchShownMap, TheStoredMapIsShownWhateverTheRoomSays) {
  const MapCase c = GetParam();
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  // Stored for Bo only. Ann's preferences stay empty, and the test ends by checking that she falls
  // back to map 0.
  match.peer(1).prefs().SetInt(StoredKeys::kMap, c.storedMap);
  MatchRoomSetup setup = MatchRoomSetup::Of({"Ann", "Bo"});
  setup.roomMap = c.roomMap;
  ASSERT_TRUE(match.JoinRoom(setup));
  ASSERT_TRUE(match.LoadMatch());
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(1)->ourPlayer != nullptr; }, kFrames));

  GameManager& gm = *match.gm(1);
  EXPECT_EQ(gm.chosenMap, c.storedMap);
  ASSERT_EQ(gm.maps.size(), 3u);
  for (size_t i = 0; i < gm.maps.size(); ++i) {
    // The stored number is the index into maps, and just that one map may be active.
    EXPECT_EQ(gm.maps[i]->object().activeSelf(), static_cast<int>(i) == c.storedMap) << i;
  }
  const GameMap& shown = *gm.maps[static_cast<size_t>(c.storedMap)];
  const Engine::Vec3 spawned = gm.ourPlayer->transform().position();
  // The bounds are half extents around boundOffset, so the map reaches from offset minus bounds to
  // offset plus bounds. A combatant placed by another map's points could fall outside.
  const Engine::Vec2 low = shown.boundOffset - shown.bounds;
  const Engine::Vec2 high = shown.boundOffset + shown.bounds;
  EXPECT_TRUE(spawned.x >= low.x && spawned.x <= high.x && spawned.y >= low.y && spawned.y <= high.y);
  EXPECT_EQ(match.gm(0)->chosenMap, 0) << "Ann stored nothing";
}

// In each pair the stored map differs from the room's, so a match that followed the room would
// show the wrong map and fail.
INSTANTIATE_TEST_SUITE_P(Match, MatchShownMap,
                         ::testing::Values(MapCase{2, 0}, MapCase{1, 2}, MapCase{0, 1}));

TEST(MatchParticipants, SyntheticParticipantsFollowTheRealOnesAndKeepTheirNamesAndCharacters) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  MatchRoomSetup setup = MatchRoomSetup::Of({"Ann", "Bo"}, {"Rex", "Zed"});
  // Values that differ from the bots' indices and from the zeros set later, so a mix-up would
  // show.
  setup.botCharacters = {4, 2};
  ASSERT_TRUE(match.StartMatch(setup));

  for (size_t p = 0; p < 2; ++p) {
    GameManager& gm = *match.gm(p);
    EXPECT_TRUE(gm.hasBots);
    EXPECT_EQ(match.On(p, [&] { return Names(gm.GetPlayerList()); }),
              (std::vector<std::string>{"Ann", "Bo", "Rex", "Zed"}));
    ASSERT_EQ(gm.bots.size(), 2u);
    // Synthetic participants have actor number 0 and are local on no peer, the master included.
    EXPECT_EQ(gm.bots[0]->actorNumber(), 0);
    EXPECT_FALSE(gm.bots[0]->isLocal());
    EXPECT_EQ(gm.bots[0]->GetInt("character"), 4);
    EXPECT_EQ(gm.bots[1]->GetInt("character"), 2);
    // The default of -1 tells a stored 0 from a missing property. The second bot holds 0 as well,
    // so the value is not its index.
    EXPECT_EQ(gm.bots[1]->GetInt("bot", -1), 0);
  }

  // Later arrays change the copies but not the participants' names and characters; scores do follow.
  match.On(0, [&] {
    match.peer(0).net().client().SetRoomProperties({{"botNames", Net::Value(std::vector<std::string>{"X", "Y"})},
                                                    {"botCharacters", Net::Value(std::vector<int32_t>{0, 0})}});
  });
  match.On(1, [&] {
    // Each vector is one bot's score as kills, deaths and other score, in the order of the bots:
    // {2, 1, 50} gives Rex 2 kills, 1 death and 50.
    match.peer(1).net().client().SetRoomProperties(
        {{"botScores", Net::Value(std::vector<Engine::Vec3>{{2.0f, 1.0f, 50.0f}, {0.0f, 3.0f, 0.0f}})}});
  });
  // The two changes are sent by different peers, so the wait covers the new names on both sides
  // and the scores on the peer that did not send them.
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(0)->bn[0] == "X" && match.gm(1)->bn[0] == "X" &&
                                             match.gm(0)->bots[0]->GetInt("kills") == 2; }, kFrames));
  for (size_t p = 0; p < 2; ++p) {
    GameManager& gm = *match.gm(p);
    EXPECT_EQ(gm.bots[0]->name(), "Rex");
    EXPECT_EQ(gm.bots[0]->GetInt("character"), 4);
    EXPECT_EQ(gm.bots[0]->GetInt("kills"), 2);
    EXPECT_EQ(gm.bots[0]->GetInt("deaths"), 1);
    EXPECT_EQ(gm.bots[0]->GetInt("otherScore"), 50);
    EXPECT_EQ(gm.bots[1]->GetInt("deaths"), 3);
    // The manager's own copy does follow the room, while Rex above still has character 4.
    EXPECT_EQ(gm.bc, (std::vector<int32_t>{0, 0}));
  }

  // A bot's score changed on the master travels only as "botScores".
  match.On(0, [&] {
    match.gm(0)->bots[1]->SetCustomProperties({{"kills", Net::Value(int32_t{5})}});
    // Setting the property alone changes just the master's participant; this call sends the scores
    // to the room. Zed's three deaths have to travel along with the new five kills, which the last
    // check confirms.
    match.gm(0)->UpdateBotStats();
  });
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(1)->bots[1]->GetInt("kills") == 5; }, kFrames));
  EXPECT_EQ(match.gm(1)->bs[1].x, 5.0f);
  EXPECT_EQ(match.gm(1)->bs[1].y, 3.0f);
}

TEST(MatchParticipants, CombatantsKnowTheirOwnersAndAreFoundByTheExactName) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ASSERT_TRUE(match.StartMatch(MatchRoomSetup::Of({"Ann", "Bo"}, {"Rex"})));
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(1)->playerControllers.size() == 3; }, kFrames));

  for (size_t p = 0; p < 2; ++p) {
    match.On(p, [&] {
      GameManager& gm = *match.gm(p);
      PlayerController* rex = gm.GetPlayerControllerOfPlayer("Rex");
      ASSERT_NE(rex, nullptr);
      EXPECT_TRUE(rex->isBot());
      EXPECT_EQ(rex->botId, 0);
      EXPECT_EQ(rex->GetOwner(), gm.bots[0]);
      EXPECT_FALSE(rex->IsPlayerOurs());
      PlayerController* ann = gm.GetPlayerControllerOfPlayer("Ann");
      ASSERT_NE(ann, nullptr);
      EXPECT_FALSE(ann->isBot());
      EXPECT_EQ(ann->IsPlayerOurs(), p == 0);
      EXPECT_EQ(ann == gm.ourPlayer, p == 0);
      for (const char* near : {"ann", "Ann ", "An", "REX", ""}) {
        EXPECT_EQ(gm.GetPlayerControllerOfPlayer(near), nullptr) << near;
      }
    });
  }

  const int32_t rexView = match.CombatantViewOf(1, "Rex");
  ASSERT_TRUE(match.DestroyFromController(rexView));
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(1)->playerControllers.size() == 2; }, kFrames));
  EXPECT_EQ(match.On(1, [&] { return match.gm(1)->GetPlayerControllerOfPlayer("Rex"); }), nullptr);
}

TEST(MatchParticipants, SomeoneDiedReachesTheKillFeedOfEveryPeerThroughTheManagersObject) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 3);
  ASSERT_TRUE(match.JoinRoom(MatchRoomSetup::Of({"Ann", "Bo", "Cy"})));
  ASSERT_TRUE(match.LoadMatch());
  // Sized before the hooks are set, because each hook writes to its own peer's entry by index.
  std::vector<std::vector<std::string>> feeds(3);
  for (size_t p = 0; p < 3; ++p) {
    match.gm(p)->hooks.someoneKilledSomeone = [&feeds, p](const std::string& dying, const std::string& killer) {
      feeds[p].push_back(dying + "<" + killer);
    };
  }
  match.On(2, [&] {
    // Sent by the third peer, which is not the master. RpcTarget::All includes the sender, so its
    // own feed gets the line too, and exactly once.
    match.gm(2)->object().GetComponent<NetworkView>()->RPC("SomeoneDied", Net::RpcTarget::All,
                                                           {std::string("Bo"), std::string("Cy")});
  });
  ASSERT_TRUE(harness.StepUntil([&] { return feeds[0].size() == 1 && feeds[1].size() == 1; }, kFrames));
  for (const auto& feed : feeds) EXPECT_EQ(feed, (std::vector<std::string>{"Bo<Cy"}));
}

TEST(MatchParticipants, EmotesAreSentOnlyWhileTheLocalCombatantLives) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ASSERT_TRUE(match.StartMatch(MatchRoomSetup::Of({"Ann", "Bo"})));
  const int32_t annView = match.CombatantViewOf(1, "Ann");
  std::vector<int> local, remote;
  // Ann's combatant gets a recorder on both peers: `local` collects what her own copy receives and
  // `remote` what Bo's copy of it receives.
  match.gm(0)->ourPlayer->object().AddComponent<EmoteRecorder>().ids = &local;
  match.peer(1).net().FindView(annView)->object().AddComponent<EmoteRecorder>().ids = &remote;

  match.On(0, [&] { match.gm(0)->DoEmote(2); });
  ASSERT_TRUE(harness.StepUntil([&] { return remote.size() == 1; }, kFrames));
  EXPECT_EQ(local, (std::vector<int>{2}));
  EXPECT_EQ(remote, (std::vector<int>{2}));

  // Marked dead by hand while the object still exists, so this covers the time between death and
  // removal. The emote after the removal covers the case of no combatant at all.
  match.gm(0)->ourPlayer->isDead = true;
  match.On(0, [&] { match.gm(0)->DoEmote(1); });
  ASSERT_TRUE(match.DestroyFromController(annView));
  // Gives an emote that was sent by mistake time to arrive before the lists are checked.
  harness.Step(30);
  EXPECT_EQ(match.gm(0)->ourPlayer, nullptr) << "a destroyed combatant is no longer ours";
  match.On(0, [&] { match.gm(0)->DoEmote(0); });
  harness.Step(30);
  EXPECT_EQ(remote, (std::vector<int>{2}));
}

TEST(MatchParticipants, TheBotWatcherNotesTheServiceTimeOfItsBotsEnd) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 1);
  MatchRoomSetup setup = MatchRoomSetup::Of({"Ann"}, {"Rex"});
  ASSERT_TRUE(match.StartMatch(setup));
  PlayerController* rex = match.On(0, [&] { return match.gm(0)->GetPlayerControllerOfPlayer("Rex"); });
  ASSERT_NE(rex, nullptr);
  // The return type is spelled out because a lambda would otherwise deduce a value and try to copy
  // the component.
  BotSpawner& watcher = match.On(0, [&]() -> BotSpawner& {
    BotSpawner& spawner = match.peer(0).scene().CreateObject("BotSpawner").AddComponent<BotSpawner>();
    spawner.Initialize(0, *rex);
    return spawner;
  });
  EXPECT_EQ(watcher.gm, match.gm(0));
  harness.Step(10);
  EXPECT_FALSE(watcher.dead);

  // The combatant is gone once the next step ends, so `rex` must not be used after that.
  ASSERT_TRUE(match.DestroyFromController(rex->object().GetComponent<NetworkView>()->viewId));
  harness.Step(1);  // the combatant goes at the end of this frame
  // The object still existed when the watcher ran in that frame, so the end is noticed one frame
  // later.
  EXPECT_FALSE(watcher.dead);
  // Taken between the removal and the frame that notices it. With the time read at the end, it
  // encloses the moment the watcher may note.
  const double before = match.peer(0).net().ServerTime();
  harness.Step(1);
  EXPECT_TRUE(watcher.dead);
  EXPECT_GE(watcher.lastDeathTime, before);
  EXPECT_LE(watcher.lastDeathTime, match.peer(0).net().ServerTime());
}

// Three humans and three bots: readiness, countdown, one clock for all, combatants removed one by one, the
// master's rankings, and the end on every peer; then a late "botScores" still reaches the participants.
TEST(MatchScenario, ThreeHumansAndThreeBotsPlayToTheRankings) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 3);
  const std::vector<std::string> humans{"Ann", "Bo", "Cy"};
  const std::vector<std::string> bots{"Rex", "Zed", "Kit"};
  ASSERT_TRUE(match.JoinRoom(MatchRoomSetup::Of(humans, bots)));
  ASSERT_TRUE(match.LoadMatch());
  ASSERT_TRUE(match.StepUntilRunning(6));
  EXPECT_TRUE(match.OneCountdownAndClock());
  harness.Step(120);
  EXPECT_TRUE(match.ClocksAgree(0.05f));
  for (size_t p = 0; p < 3; ++p) EXPECT_GE(match.gm(p)->remainingGameTime(), 2) << p;

  // Everyone but Cy dies in turn; each death is scored and the combatant removed by its controller.
  ASSERT_TRUE(match.DefeatInTurn({"Rex", "Ann", "Zed", "Bo", "Kit"}, 2));
  ASSERT_TRUE(match.StepUntilAllRanked());
  std::vector<std::string> everyone = humans;
  everyone.insert(everyone.end(), bots.begin(), bots.end());
  ASSERT_TRUE(match.RankedAlike("Cy", everyone));
  const std::vector<std::string> rankings = match.gm(0)->playerRankings;
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(match.gm(p)->bots[1]->GetInt("deaths"), 1) << "Zed's death reached peer " << p;
  }

  // A late "botScores" after the rankings: the participants follow, nothing else moves.
  match.On(1, [&] {
    match.peer(1).net().client().SetRoomProperties(
        {{"botScores",
          Net::Value(std::vector<Engine::Vec3>{{4.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}})}});
  });
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(2)->bots[0]->GetInt("kills") == 4; }, kFrames));
  const float elapsedAtEnd = match.gm(2)->timeElapsed();
  harness.Step(60);
  EXPECT_EQ(match.gm(2)->playerRankings, rankings);
  EXPECT_TRUE(match.gm(2)->isGameOver);
  EXPECT_EQ(match.gm(2)->timeElapsed(), elapsedAtEnd) << "an ended match no longer updates";
  EXPECT_FALSE(match.On(2, [] { return GameManager::isDraw(); }));
}

}  // namespace
}  // namespace Orvane
