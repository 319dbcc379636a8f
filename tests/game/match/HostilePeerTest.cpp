// A hostile client in the room (Eve: a scripted room client of its own, writing what it likes) against two real
// peers. In the rooms the game creates the service refuses her writes of keys that are not hers; in a room she
// made without write rules, every reader's checks keep her values out. Every legitimate write of a whole match
// passes the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

#include "base/log/LogCapture.h"
#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"
#include "game/session/MatchProtocol.h"
#include "net/server/Room.h"
#include "net/server/ServerCore.h"

namespace Orvane {
namespace {

namespace P = MatchProtocol;
using Testing::MatchFixture;
using Testing::MatchRoomSetup;
using Testing::MultiPeerHarness;
using Testing::ScriptedPeer;

constexpr int kFrames = 600;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Consistent bot arrays of `count` bots, as many as fit one message.
P::BotArrays ManyBots(size_t count) {
  P::BotArrays bots;
  for (size_t i = 0; i < count; ++i) {
    bots.names.push_back("B" + std::to_string(i));
    bots.scores.push_back({});
    bots.characters.push_back(0);
  }
  return bots;
}

Net::Hashtable BotWrite(const P::BotArrays& bots) {
  return {{P::kBotNames, Net::Value(bots.names)},
          {P::kBotScores, Net::Value(bots.scores)},
          {P::kBotCharacters, Net::Value(bots.characters)}};
}

// Ann (master) and Bo in a room of the game's own making, and Eve, a scripted member.
class RoomWithEve {
 public:
  RoomWithEve() : match(harness, 2), eve(harness.AddScriptedPeer("Eve")) {}

  bool Join(const std::vector<std::string>& bots = {}) {
    MatchRoomSetup setup = MatchRoomSetup::Of({"Ann", "Bo"}, bots);
    setup.maxPlayers = static_cast<uint8_t>(3 + bots.size());
    if (!match.JoinRoom(setup)) return false;
    eve.client().Connect("0.1");
    if (!harness.StepUntil([&] { return eve.client().IsConnectedAndReady(); }, kFrames)) return false;
    eve.client().JoinRandomRoom(P::QuickMatchFilter(0));
    return harness.StepUntil(
        [&] {
          return eve.client().InRoom() && match.peer(0).net().client().PlayerCount() == 3 &&
                 match.peer(1).net().client().PlayerCount() == 3;
        },
        kFrames);
  }
  int32_t ActorOf(size_t peer) { return match.peer(peer).net().client().LocalActor(); }

  MultiPeerHarness harness;
  MatchFixture match;
  ScriptedPeer& eve;
};

struct ProtectedCase {
  const char* name;
  enum class When { AsTheLevelLoads, EveryHalfSecondUntilRunning, WhileRunning } when;
  /// Makes Eve's writes; returns how many requests it sent.
  std::function<int(RoomWithEve&)> write;
};

void PrintTo(const ProtectedCase& c, std::ostream* os) { *os << c.name; }

class ProtectedWrites : public ::testing::TestWithParam<ProtectedCase> {};

// Each of Eve's writes is refused whole and reaches nobody: the match starts on the master's countdown, with
// the participants it has, and runs on.
TEST_P(ProtectedWrites, AreRefusedAndTheMatchRunsOnTheMastersValues) {
  const ProtectedCase& c = GetParam();
  RoomWithEve room;
  ASSERT_TRUE(room.Join());
  int writes = 0;
  const auto write = [&] { writes += c.write(room); };
  using When = ProtectedCase::When;
  if (c.when == When::AsTheLevelLoads) write();
  ASSERT_TRUE(room.match.LoadMatch());
  if (c.when == When::EveryHalfSecondUntilRunning) {
    for (int i = 0; i < 20 && !room.match.gm(0)->gameStarted; ++i) {
      write();
      room.harness.Step(30);
    }
  }
  ASSERT_TRUE(room.match.StepUntilRunning(2));
  if (c.when == When::WhileRunning) write();
  room.harness.Step(60);

  EXPECT_EQ(room.eve.RefusalsOf(Net::ErrorCode::ProtectedKey), writes);
  EXPECT_EQ(room.harness.network().Server().Stats().refused, static_cast<uint64_t>(writes)) << "nobody else's";
  EXPECT_TRUE(room.match.OneCountdownAndClock());
  for (size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const GameManager& gm = *room.match.gm(p);
    EXPECT_FALSE(gm.hasBots);
    EXPECT_TRUE(gm.playerRankings.empty());
    EXPECT_FALSE(gm.isGameOver);
    EXPECT_EQ(room.match.On(p, [&] { return room.match.gm(p)->GetPlayerList().size(); }), 3u);
    EXPECT_EQ(room.match.DeathsOf(p, "Ann"), 0);
    const Net::Hashtable& props = room.match.peer(p).net().client().RoomProperties();
    for (const char* key : {P::kBotNames, P::kRankings}) EXPECT_EQ(props.count(key), 0u) << key;
    // The master publishes the item schedule itself; Eve's time is not in it.
    ASSERT_EQ(props.count(P::NextWeaponSpawnKey(0)), 1u);
    EXPECT_NE(props.at(P::NextWeaponSpawnKey(0)), Net::Value(5.0));
    EXPECT_EQ(props.at(P::kIsInMatchmaking), Net::Value(true));
    for (const Net::Player& player : room.match.peer(p).net().client().Players()) {
      if (player.nickname == "Eve") continue;
      EXPECT_EQ(player.props.at(P::kScore), Net::Value(P::kReady)) << player.nickname;
      EXPECT_EQ(player.props.at(P::kCharacter), Net::Value(int32_t{0})) << player.nickname;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostilePeer, ProtectedWrites,
    ::testing::Values(
        ProtectedCase{"BotArraysAsTheLevelLoads", ProtectedCase::When::AsTheLevelLoads,
                      [](RoomWithEve& r) { return int{r.eve.client().SetRoomProperties(BotWrite(ManyBots(2000)))}; }},
        ProtectedCase{"CountdownThatIsNoTime", ProtectedCase::When::AsTheLevelLoads,
                      [](RoomWithEve& r) {
                        return int{r.eve.client().SetRoomProperties({{P::kGameStartsIn, Net::Value(kNaN)}})};
                      }},
        ProtectedCase{"StartedBeforeTheCountdown", ProtectedCase::When::AsTheLevelLoads,
                      [](RoomWithEve& r) {
                        return int{r.eve.client().SetRoomProperties({{P::kStarted, Net::Value(true)}})};
                      }},
        ProtectedCase{"NoLongerAQuickMatch", ProtectedCase::When::AsTheLevelLoads,
                      [](RoomWithEve& r) {
                        return int{r.eve.client().SetRoomProperties({{P::kIsInMatchmaking, Net::Value(false)}})};
                      }},
        ProtectedCase{"AnothersCharacter", ProtectedCase::When::AsTheLevelLoads,
                      [](RoomWithEve& r) {
                        return int{r.eve.client().SetPlayerProperties(r.ActorOf(1),
                                                                      {{P::kCharacter, Net::Value(int32_t{99})}})};
                      }},
        ProtectedCase{"NotReadyOnOthersEveryHalfSecond", ProtectedCase::When::EveryHalfSecondUntilRunning,
                      [](RoomWithEve& r) {
                        int sent = 0;
                        for (size_t p : {0u, 1u}) {
                          sent += r.eve.client().SetPlayerProperties(r.ActorOf(p),
                                                                     {{P::kScore, Net::Value(P::kNotReady)}});
                        }
                        return sent;
                      }},
        ProtectedCase{"RankingsAndDraw", ProtectedCase::When::WhileRunning,
                      [](RoomWithEve& r) {
                        return int{r.eve.client().SetRoomProperties(
                            {{P::kRankings, Net::Value(std::vector<std::string>{"Eve"})},
                             {P::kDraw, Net::Value(true)}})};
                      }},
        ProtectedCase{"AnothersDeaths", ProtectedCase::When::WhileRunning,
                      [](RoomWithEve& r) {
                        return int{r.eve.client().SetPlayerProperties(r.ActorOf(0),
                                                                      {{P::kDeaths, Net::Value(int32_t{3})}})};
                      }},
        ProtectedCase{"ItemSpawnTime", ProtectedCase::When::WhileRunning, [](RoomWithEve& r) {
                        return int{r.eve.client().SetRoomProperties({{P::NextWeaponSpawnKey(0), Net::Value(5.0)}})};
                      }}),
    [](const ::testing::TestParamInfo<ProtectedCase>& info) { return std::string(info.param.name); });

// The values any member may write ("botScores", "gameStartTime", "kills") pass the service; Eve's that are not
// numbers, or not of the right shape, stop at every reader.
TEST(HostilePeer, BotScoresClocksAndCountsThatAreNotNumbersAreIgnored) {
  RoomWithEve room;
  ASSERT_TRUE(room.Join({"Rex", "Zed"}));
  ASSERT_TRUE(room.match.LoadMatch());
  ASSERT_TRUE(room.match.StepUntilRunning(4));
  const double start = room.match.gm(0)->startTime;
  const float inf = std::numeric_limits<float>::infinity();
  const Net::Hashtable writes[] = {
      {{P::kBotScores, Net::Value(std::vector<P::BotScore>{{std::nanf(""), 0, 0}, {0, inf, 0}})}},
      {{P::kBotScores, Net::Value(std::vector<P::BotScore>{{1e30f, 0, 0}, {0, -3, 0}})}},
      {{P::kBotScores, Net::Value(std::vector<P::BotScore>{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}})}},
      {{P::kBotScores, Net::Value(std::vector<int32_t>{1, 2})}},
      {{P::kGameStartTime, Net::Value(static_cast<double>(inf))}},
      {{P::kGameStartTime, Net::Value(kNaN)}},
      {{P::kGameStartTime, Net::Value("now")}},
  };
  for (const Net::Hashtable& write : writes) {
    room.eve.client().SetRoomProperties(write);
    room.eve.client().SetPlayerProperties(room.ActorOf(0), {{P::kKills, Net::Value(int32_t{-5})}});
    room.harness.Step(5);
    for (size_t p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      const GameManager& gm = *room.match.gm(p);
      EXPECT_EQ(gm.startTime, start);
      EXPECT_EQ(gm.remainingTime, static_cast<int>(gm.elapsedTime));
      ASSERT_EQ(gm.bots.size(), 2u);
      for (const NetPlayerPtr& bot : gm.bots) {
        for (const char* key : {P::kKills, P::kDeaths, P::kOtherScore}) EXPECT_EQ(bot->GetInt(key, -1), 0) << key;
      }
      EXPECT_FALSE(gm.isGameOver);
    }
  }
  EXPECT_EQ(room.harness.network().Server().Stats().refused, 0u) << "all of these are anyone's to write";
  const SharedValue<int32_t> kills =
      P::ReadKills(room.match.peer(1).net().client().FindPlayer(room.ActorOf(0))->props);
  EXPECT_TRUE(kills.refused()) << "-5 kills is not a count";

  // A sound write from the same member still counts.
  room.eve.client().SetRoomProperties({{P::kBotScores, Net::Value(std::vector<P::BotScore>{{1, 0, 2}, {0, 1, 0}})}});
  room.harness.Step(5);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(room.match.gm(p)->bots[0]->GetInt(P::kKills), 1);
    EXPECT_EQ(room.match.gm(p)->bots[1]->GetInt(P::kDeaths), 1);
  }
}

// Eve made the room herself, without write rules, and is its master: the service lets everything through, so
// the readers alone keep the real peers' match sound. Her 4000 names (or 2000 consistent bots) never become
// participants or combatants, her countdown that is no time is never counted down, and her rankings naming
// more participants than the room can hold end nothing.
TEST(HostilePeer, AHostileMastersValuesStopAtEveryReader) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ScriptedPeer& eve = harness.AddScriptedPeer("Eve");
  Net::RoomOptions ownRules;
  ownRules.maxPlayers = 4;
  ownRules.props = P::QuickMatchRoom(4, 0).props;
  for (size_t p = 0; p < 2; ++p) {
    match.peer(p).net().client().SetLocalName(p == 0 ? "Ann" : "Bo");
    match.peer(p).net().client().Connect("0.1");
  }
  eve.client().Connect("0.1");
  ASSERT_TRUE(harness.StepUntil([&] { return eve.client().IsConnectedAndReady(); }, kFrames));
  eve.client().CreateRoom("", ownRules);
  ASSERT_TRUE(harness.StepUntil([&] { return eve.client().InRoom(); }, kFrames));
  for (size_t p = 0; p < 2; ++p) {
    ASSERT_TRUE(harness.StepUntil([&] { return match.peer(p).net().client().IsConnectedAndReady(); }, kFrames));
    match.peer(p).net().client().JoinRandomRoom(P::QuickMatchFilter(0));
    ASSERT_TRUE(harness.StepUntil([&] { return match.peer(p).net().client().InRoom(); }, kFrames));
  }

  for (const Net::Hashtable& bots :
       {Net::Hashtable{{P::kBotNames, Net::Value(ManyBots(4000).names)}}, BotWrite(ManyBots(2000))}) {
    SCOPED_TRACE(bots.size());
    Base::LogCapture annLog(match.peer(0).log());
    eve.client().SetRoomProperties(bots);
    eve.client().SetRoomProperties({{P::kGameStartsIn, Net::Value(kNaN)}});
    eve.client().LoadLevel(GameContent::kMatchScene);
    ASSERT_TRUE(harness.StepUntil([&] { return match.gm(0) && match.gm(1); }, kFrames));
    harness.Step(120);
    for (size_t p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      GameManager& gm = *match.gm(p);
      EXPECT_TRUE(gm.bn.empty());
      EXPECT_TRUE(gm.bots.empty());
      EXPECT_EQ(match.On(p, [&] { return gm.GetPlayerList().size(); }), 3u);
      EXPECT_EQ(gm.playerControllers.size(), 2u) << "one combatant per real peer, no bots";
      EXPECT_FALSE(gm.countdownStarted());
    }
    EXPECT_TRUE(annLog.Contains("more than the 3 places the room has for them"));
    const Net::Room* server = harness.network().Server().FindRoom("0.1", eve.client().RoomName());
    ASSERT_NE(server, nullptr);
    EXPECT_LE(server->objects.size(), 2u);
    eve.client().LoadLevel(GameManager::kMainMenuScene);
    ASSERT_TRUE(harness.StepUntil([&] { return !match.gm(0) && !match.gm(1); }, kFrames));
  }

  eve.client().LoadLevel(GameContent::kMatchScene);
  ASSERT_TRUE(harness.StepUntil([&] { return match.gm(0) && match.gm(1); }, kFrames));
  std::vector<std::string> crowd(9, "Eve");
  eve.client().SetRoomProperties({{P::kRankings, Net::Value(crowd)}, {P::kDraw, Net::Value(true)}});
  harness.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_TRUE(match.gm(p)->playerRankings.empty()) << "nine names in a room of four";
    EXPECT_FALSE(match.gm(p)->isGameOver);
  }
}

// Everything a whole match writes, by whoever the protocol says writes it, passes the rules of the game's
// rooms: readiness, the countdown and the start, deaths and bonus points on one's own participant, a kill added
// by the dying combatant's owner onto another participant, bot scores from a peer that is not the master, and
// the rankings. (The clock written on a master switch and by a lone peer: the lifecycle tests.)
TEST(HostilePeer, EveryWriteOfAMatchPassesTheWriteRules) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 3);
  ASSERT_TRUE(match.StartMatch(MatchRoomSetup::Of({"Ann", "Bo", "Cy"}, {"Rex", "Zed"})));
  // Bo's own peer counts his death, a multikill bonus, and the kill of Rex, whose combatant killed him.
  match.On(1, [&] {
    GameManager& gm = *match.gm(1);
    for (const NetPlayerPtr& player : gm.GetPlayerList()) {
      if (player->name() == "Bo") {
        EXPECT_TRUE(P::WriteCounts(*player, std::nullopt, 1, 2));
      } else if (player->name() == "Rex") {
        EXPECT_TRUE(P::WriteCounts(*player, 1, std::nullopt, std::nullopt));
      }
    }
    gm.UpdateBotStats();
  });
  // Cy's peer counts the kill of Ann, whose shot killed Cy's combatant.
  match.On(2, [&] {
    for (const NetPlayerPtr& player : match.gm(2)->GetPlayerList()) {
      if (player->name() == "Ann") {
        EXPECT_TRUE(P::WriteCounts(*player, 1, std::nullopt, std::nullopt));
      }
    }
  });
  ASSERT_TRUE(match.DefeatInTurn({"Rex", "Zed", "Cy", "Bo"}, 0));
  ASSERT_TRUE(match.StepUntilAllRanked());
  EXPECT_TRUE(match.RankedAlike("Ann", {"Ann", "Bo", "Cy", "Rex", "Zed"}));
  EXPECT_EQ(match.DeathsOf(0, "Bo"), 2);
  EXPECT_EQ(match.peer(0).net().client().FindPlayer(1)->props.at(P::kKills), Net::Value(int32_t{1}));
  EXPECT_EQ(harness.network().Server().Stats().refused, 0u);
}

// A master that loads another scene and then the match again: every peer destroys its own networked objects
// for everyone as it leaves the match scene, so the room holds one combatant per player, not two.
TEST(HostilePeer, LeavingTheMatchSceneDestroysThisPeersObjectsForEveryone) {
  MultiPeerHarness harness;
  MatchFixture match(harness, 2);
  ScriptedPeer& eve = harness.AddScriptedPeer("Eve");
  for (size_t p = 0; p < 2; ++p) {
    match.peer(p).net().client().SetLocalName(p == 0 ? "Ann" : "Bo");
    match.peer(p).net().client().Connect("0.1");
  }
  eve.client().Connect("0.1");
  ASSERT_TRUE(harness.StepUntil([&] { return eve.client().IsConnectedAndReady(); }, kFrames));
  eve.client().CreateRoom("", P::QuickMatchRoom(3, 0));
  ASSERT_TRUE(harness.StepUntil([&] { return eve.client().InRoom(); }, kFrames));
  for (size_t p = 0; p < 2; ++p) {
    ASSERT_TRUE(harness.StepUntil([&] { return match.peer(p).net().client().IsConnectedAndReady(); }, kFrames));
    match.peer(p).net().client().JoinRandomRoom(P::QuickMatchFilter(0));
    ASSERT_TRUE(harness.StepUntil([&] { return match.peer(p).net().client().InRoom(); }, kFrames));
  }
  const auto serverObjects = [&] {
    const Net::Room* room = harness.network().Server().FindRoom("0.1", eve.client().RoomName());
    return room ? room->objects.size() : 99u;
  };
  for (const char* level : {GameContent::kMatchScene, GameManager::kMainMenuScene, GameContent::kMatchScene}) {
    SCOPED_TRACE(level);
    eve.client().LoadLevel(level);
    ASSERT_TRUE(harness.StepUntil(
        [&] { return match.peer(0).scene().name() == level && match.peer(1).scene().name() == level; }, kFrames));
    harness.Step(30);
    const bool inMatch = std::string(level) == GameContent::kMatchScene;
    EXPECT_EQ(serverObjects(), inMatch ? 2u : 0u);
    if (inMatch) {
      for (size_t p = 0; p < 2; ++p) EXPECT_EQ(match.gm(p)->playerControllers.size(), 2u) << p;
    }
  }
}

}  // namespace
}  // namespace Orvane
