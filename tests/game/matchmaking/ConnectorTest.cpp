#include <gtest/gtest.h>

#include <algorithm>

#include "base/log/LogCapture.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/harness/MenuFixture.h"
#include "game/session/StoredKeys.h"
#include "net/server/ServerCore.h"

namespace Orvane {
namespace {

using Testing::MenuFixture;

void NoBots(Connector& c) { c.createBots = false; }

// Records what the scene is told about participants' properties.
class PropertyJournal : public Engine::Component, public RoomCallbacks {
 public:
  void OnPlayerPropertiesUpdate(const NetPlayer& player, const Net::Hashtable& changed) override {
    if (player.name() == watched) changes.push_back(changed);
  }
  std::string watched;
  std::vector<Net::Hashtable> changes;
};

TEST(ConnectorTest, StartTakesTheInstanceAndConnectsTwoSecondsLaterIntoTheLobby) {
  MenuFixture f;
  f.AddPlayer("Ann");
  f.As(0, [&] { EXPECT_EQ(Connector::instance(), nullptr) << "set at start, not at set-up"; });
  f.client(0).SetAutomaticallySyncScene(false);
  f.harness.Step();
  f.As(0, [&] { EXPECT_EQ(Connector::instance(), f.connector(0)); });
  EXPECT_TRUE(f.client(0).AutomaticallySyncScene());
  EXPECT_FALSE(f.connector(0)->loadNow);

  const double started = f.Now();
  ASSERT_TRUE(f.StepUntil([&] { return f.client(0).GetConnectionState() != Net::ConnectionState::Disconnected; },
                          400));
  const double waited = f.Now() - started;
  EXPECT_GE(waited, Connector::kConnectRetryDelay - 1e-6);
  EXPECT_LE(waited, Connector::kConnectRetryDelay + 2 * f.harness.frameTime());
  EXPECT_TRUE(f.connector(0)->doneConnect);
  ASSERT_TRUE(f.StepUntilAllInLobby(120));
  EXPECT_EQ(f.client(0).GameVersion(), "0.1");
}

TEST(ConnectorTest, ReconnectsTwoSecondsAfterTheConnectionIsLost) {
  MenuFixture f;
  f.AddPlayer("Ann");
  ASSERT_TRUE(f.StepUntilAllInLobby());
  f.harness.network().CutLink(1);  // the only link so far
  ASSERT_TRUE(f.StepUntil([&] { return !f.client(0).IsConnected(); }, 60));
  const double lost = f.Now();
  f.harness.Step();
  EXPECT_FALSE(f.connector(0)->doneConnect) << "reset once the loss is seen";
  ASSERT_TRUE(f.StepUntil([&] { return f.client(0).GetConnectionState() == Net::ConnectionState::Connecting; },
                          400));
  const double waited = f.Now() - lost;
  EXPECT_GE(waited, Connector::kConnectRetryDelay);
  EXPECT_LE(waited, Connector::kConnectRetryDelay + 3 * f.harness.frameTime());
  EXPECT_TRUE(f.StepUntilAllInLobby(120));
}

TEST(ConnectorTest, TwoPlayersSearchingAtTheSameTimeEachCreateAQuickMatchRoom) {
  MenuFixture f;
  f.AddPlayer("Ann", NoBots);
  f.AddPlayer("Bo", NoBots);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  for (size_t i : {0u, 1u}) f.As(i, [&] { f.connector(i)->FindMatch(); });
  ASSERT_TRUE(f.StepUntil([&] { return f.client(0).InRoom() && f.client(1).InRoom(); }, 300));
  EXPECT_NE(f.client(0).RoomName(), f.client(1).RoomName());

  const int mapCount = static_cast<int>(f.connector(0)->maps.size());
  for (size_t i : {0u, 1u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(f.client(i).IsMaster());
    EXPECT_EQ(f.connector(i)->totalPlayerCount, 1);
    EXPECT_FALSE(f.connector(i)->inCustom);
    const Net::Room* room = f.ServerRoom(f.client(i).RoomName());
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->maxPlayers, 6);
    EXPECT_TRUE(room->visible);
    EXPECT_TRUE(room->open);
    EXPECT_FALSE(room->cleanupOnLeave);
    EXPECT_EQ(room->lobbyKeys, std::vector<std::string>{"isInMatchmaking"});
    EXPECT_EQ(room->props.size(), 3u);
    EXPECT_EQ(room->props.at("started"), Net::Value(false));
    EXPECT_EQ(room->props.at("isInMatchmaking"), Net::Value(true));
    const int32_t* map = Net::FindAs<int32_t>(room->props, "map");
    ASSERT_NE(map, nullptr);
    EXPECT_GE(*map, 0);
    EXPECT_LT(*map, mapCount);
  }
}

// Ann's room gets "map" 1; only searchers whose stored "Map" is 1 find it.
TEST(ConnectorTest, AQuickMatchRoomOnAnotherMapIsNeverFound) {
  MenuFixture f;
  const auto twoMaps = [](Connector& c) {
    c.createBots = false;
    c.maps = {"Foundry", "Skyline"};
  };
  for (const char* name : {"Ann", "Bo", "Cy"}) f.AddPlayer(name, twoMaps);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  const int mapCount = static_cast<int>(f.connector(0)->maps.size());
  const auto seed = MenuFixture::FindSeed([&](Engine::Random& r) { return r.Range(0, mapCount) == 1; });
  ASSERT_TRUE(seed);
  f.peer(0).prefs().SetInt(StoredKeys::kMap, 1);
  f.peer(0).random().Seed(*seed);
  ASSERT_TRUE(f.FindMatch(0));
  const std::string annRoom = f.client(0).RoomName();
  ASSERT_EQ(f.client(0).RoomProperties().at("map"), Net::Value(int32_t{1}));

  ASSERT_TRUE(f.FindMatch(1)) << "Bo's stored Map is 0";
  EXPECT_NE(f.client(1).RoomName(), annRoom);
  EXPECT_TRUE(f.client(1).IsMaster());

  f.peer(2).prefs().SetInt(StoredKeys::kMap, 1);
  ASSERT_TRUE(f.FindMatch(2));
  EXPECT_EQ(f.client(2).RoomName(), annRoom);
  EXPECT_EQ(f.ServerRoom(annRoom)->members.size(), 2u);
}

// Records the join failures the scene is told of.
class FailureJournal : public Engine::Component, public RoomCallbacks {
 public:
  void OnJoinRandomFailed(Net::ErrorCode code, const std::string&) override { Note("join", code); }
  void OnCreateRoomFailed(Net::ErrorCode code, const std::string&) override { Note("create", code); }
  void Note(const char* what, Net::ErrorCode code) {
    lines.push_back(std::string(what) + " " + Net::ErrorCodeName(code));
  }
  std::vector<std::string> lines;
};

TEST(ConnectorTest, AQuickMatchThatTheServiceThrottledSearchesAgain) {
  struct Case {
    const char* name;
    int spent;  ///< requests spent just before the search, of a budget of 4
    const char* failure;
  } cases[] = {{"the random join", 4, "join throttled"}, {"the room creation", 3, "create throttled"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Net::ServerConfig server;
    server.requestsPerSecond = 4;
    server.requestBurst = 4;
    MenuFixture f(server);
    f.AddPlayer("Ann", NoBots);
    ASSERT_TRUE(f.StepUntilAllInLobby());
    auto& journal = f.peer(0).scene().CreateObject("journal").AddComponent<FailureJournal>();
    f.harness.Step(120);  // the budget refills
    f.As(0, [&] {
      for (int i = 0; i < c.spent; ++i) f.client(0).JoinLobby();
      f.connector(0)->FindMatch();
    });
    ASSERT_TRUE(f.StepUntil([&] { return f.client(0).InRoom(); }, 120));
    EXPECT_NE(std::find(journal.lines.begin(), journal.lines.end(), c.failure), journal.lines.end());
    EXPECT_TRUE(f.client(0).IsMaster());
  }
}

TEST(ConnectorTest, JoiningPublishesNotReadyThenTheStartingStatsInOneUpdate) {
  MenuFixture f;
  f.AddPlayer("Ann", NoBots);
  f.AddPlayer("Bo", NoBots);
  auto& journal = f.peer(0).scene().CreateObject("journal").AddComponent<PropertyJournal>();
  journal.watched = "Bo";
  f.peer(1).dataCarrier().chosenCharacter = 2;
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  ASSERT_TRUE(f.FindMatchInto(1, 0));
  ASSERT_TRUE(f.StepUntil([&] { return journal.changes.size() >= 2; }, 120));
  f.harness.Step(10);

  ASSERT_EQ(journal.changes.size(), 2u);
  EXPECT_EQ(journal.changes[0], (Net::Hashtable{{"score", Net::Value(int32_t{-1})}}));
  EXPECT_EQ(journal.changes[1], (Net::Hashtable{{"kills", Net::Value(int32_t{0})},
                                                {"deaths", Net::Value(int32_t{0})},
                                                {"otherScore", Net::Value(int32_t{0})},
                                                {"character", Net::Value(int32_t{2})}}));
  EXPECT_EQ(f.connector(0)->totalPlayerCount, 2);
  EXPECT_EQ(f.connector(1)->totalPlayerCount, 2);
}

// A room counts as full with its humans alone: the master closes it and everyone follows into the match.
TEST(ConnectorTest, AFullRoomIsClosedAndEveryPeerLoadsTheMatchScene) {
  for (int required : {1, 2}) {
    SCOPED_TRACE(required);
    MenuFixture f;
    for (int i = 0; i < required; ++i) {
      f.AddPlayer("P" + std::to_string(i), [&](Connector& c) { c.requiredPlayers = required; });
    }
    ASSERT_TRUE(f.StepUntilAllInLobby());
    Base::LogCapture masterLog(f.peer(0).log());
    ASSERT_TRUE(f.FindMatch(0));
    const std::string room = f.client(0).RoomName();
    for (int i = 1; i < required; ++i) ASSERT_TRUE(f.FindMatchInto(static_cast<size_t>(i), 0));

    // Alone in a room of 1, the scene changes at the end of the very frame in which the join arrived.
    ASSERT_TRUE(f.StepUntil(
        [&] {
          for (int i = 0; i < required; ++i) {
            if (!f.InScene(static_cast<size_t>(i), MenuFixture::kMatchScene)) return false;
          }
          return true;
        },
        required == 1 ? 0 : 60));
    EXPECT_TRUE(f.StepUntil([&] { return !f.ServerRoom(room)->open; }, 10)) << "closed by the master";
    EXPECT_EQ(f.ServerRoom(room)->level, MenuFixture::kMatchScene);
    EXPECT_FALSE(masterLog.Contains("New bot created!"));
    f.As(0, [] { EXPECT_EQ(Connector::instance(), nullptr) << "gone with the menu scene"; });
  }
}

TEST(ConnectorTest, CancelMatchmakingLeavesTheRoomAndEndsTheBotChain) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) {
    c.startCreatingBotsAfter = 0.5f;
    c.minBotCreationTime = c.maxBotCreationTime = 0.5f;
  });
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(0)->curBots.size() == 1; }, 120));
  f.As(0, [&] { f.connector(0)->CancelMatchmaking(); });
  EXPECT_FALSE(f.client(0).InRoom());
  EXPECT_TRUE(f.connector(0)->curBots.empty());

  Base::LogCapture log(f.peer(0).log());
  f.harness.Step(300);
  EXPECT_FALSE(log.Contains("New bot created!"));
  EXPECT_TRUE(f.connector(0)->curBots.empty());
  EXPECT_TRUE(f.InScene(0, "MainMenu"));
  EXPECT_TRUE(f.client(0).IsConnectedAndReady());
}

// Ann leaves her first room, by cancelling or by losing the connection, either before its bot chain has begun
// or with its first bot pending, and comes back into a room of her own: only the new room's chain may run, so
// the first bot comes the full 3 + 5 s after the new join.
TEST(ConnectorTest, LeavingARoomEndsItsScheduledBotCalls) {
  struct Case {
    const char* what;
    bool linkCut;
    double leaveAfter;  // seconds after the first join
  };
  const Case cases[] = {{"cancel before the chain starts", false, 1.0},
                        {"cancel with a bot pending", false, 4.0},
                        {"lost connection before the chain starts", true, 1.0},
                        {"lost connection with a bot pending", true, 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuFixture f;
    f.AddPlayer("Ann", [](Connector& k) {
      k.startCreatingBotsAfter = 3.0f;
      k.minBotCreationTime = k.maxBotCreationTime = 5.0f;
    });
    ASSERT_TRUE(f.StepUntilAllInLobby());
    ASSERT_TRUE(f.FindMatch(0));
    f.harness.Step(static_cast<int>(c.leaveAfter * 60));
    if (c.linkCut) {
      f.harness.network().CutLink(1);  // Ann's only link so far
      ASSERT_TRUE(f.StepUntil([&] { return !f.client(0).InRoom(); }, 60));
    } else {
      f.As(0, [&] { f.connector(0)->CancelMatchmaking(); });
    }
    EXPECT_FALSE(f.connector(0)->IsInvoking("StartCreatingBots"));
    EXPECT_FALSE(f.connector(0)->IsInvoking("CreateABot"));
    ASSERT_TRUE(f.StepUntilAllInLobby());
    ASSERT_TRUE(f.FindMatch(0));
    const double joined = f.Now();
    ASSERT_TRUE(f.StepUntil([&] { return !f.connector(0)->curBots.empty(); }, 12 * 60));
    EXPECT_NEAR(f.Now() - joined, 3.0 + 5.0, 3 * f.harness.frameTime());
  }
}

// Bo saw his room full (so its load was decided) and cancelled before the master's load reached him: the
// decision belongs to that room, and the room he makes next waits for its own players.
TEST(ConnectorTest, LeavingARoomForgetsItsLoadDecision) {
  MenuFixture f;
  const auto three = [](Connector& c) {
    c.requiredPlayers = 3;
    c.createBots = false;
  };
  f.AddPlayer("Ann", [](Connector& c) { c.createBots = false; });
  f.AddPlayer("Bo", three);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  ASSERT_TRUE(f.FindMatchInto(1, 0));
  f.connector(1)->loadNow = true;  // as the frame in which the room was counted full left it
  f.As(1, [&] { f.connector(1)->CancelMatchmaking(); });
  EXPECT_FALSE(f.connector(1)->loadNow);
  f.peer(1).prefs().SetInt(StoredKeys::kMap, 1);  // no room to find: Bo makes one of his own
  ASSERT_TRUE(f.FindMatch(1));
  EXPECT_TRUE(f.client(1).IsMaster());
  f.harness.Step(30);
  EXPECT_TRUE(f.InScene(1, "MainMenu")) << "one player of three";
  EXPECT_TRUE(f.ServerRoom(f.client(1).RoomName())->open);
}

// Records the failed random joins its scene is told of.
class JoinFailures : public Engine::Component, public RoomCallbacks {
 public:
  void OnJoinRandomFailed(Net::ErrorCode, const std::string&) override { ++count; }
  int count = 0;
};

// Cancel pressed while the join or the creation is still on its way to the service: the room service cannot
// take it back, so the Connector leaves as soon as the room is joined, and a search that fails creates nothing.
TEST(ConnectorTest, ACancelWhileJoiningIsCarriedOutWhenTheRoomIsJoined) {
  enum class Pressed {
    DuringSearchForBosRoom,
    DuringSearchThatFails,
    DuringCreationAfterTheSearch,
    DuringCustomCreation
  };
  const std::pair<Pressed, const char*> cases[] = {
      {Pressed::DuringSearchForBosRoom, "search that finds Bo's room"},
      {Pressed::DuringSearchThatFails, "search that finds nothing"},
      {Pressed::DuringCreationAfterTheSearch, "quick-match room creation"},
      {Pressed::DuringCustomCreation, "custom room creation"}};
  for (const auto& [when, what] : cases) {
    SCOPED_TRACE(what);
    const Pressed pressed = when;  // lambdas below use it (clang 14 captures no structured binding)
    MenuFixture f;
    f.AddPlayer("Ann");
    f.AddPlayer("Bo", NoBots);
    ASSERT_TRUE(f.StepUntilAllInLobby());
    const bool withBo = pressed == Pressed::DuringSearchForBosRoom;
    if (withBo) {
      ASSERT_TRUE(f.FindMatch(1));
    }
    f.harness.network().SetSettings({0.1, 0.0, 0.0, 1});
    auto& failures = f.peer(0).scene().CreateObject("failures").AddComponent<JoinFailures>();
    f.As(0, [&] {
      if (pressed == Pressed::DuringCustomCreation) {
        f.connector(0)->CreateCustomGame(0, 4, true);
      } else {
        f.connector(0)->FindMatch();
      }
    });
    if (pressed == Pressed::DuringCreationAfterTheSearch) {
      ASSERT_TRUE(f.StepUntil([&] { return failures.count == 1; }, 60));
      ASSERT_EQ(f.client(0).GetRoomState(), Net::RoomState::Joining) << "the creation is on its way";
    }
    ASSERT_EQ(f.client(0).GetRoomState(), Net::RoomState::Joining);
    f.As(0, [&] { f.connector(0)->CancelMatchmaking(); });

    Base::LogCapture log(f.peer(0).log());
    f.harness.Step(4 * 60);
    EXPECT_FALSE(f.client(0).InRoom());
    EXPECT_TRUE(f.client(0).IsConnectedAndReady());
    EXPECT_TRUE(f.connector(0)->curBots.empty());
    EXPECT_FALSE(log.Contains("New bot created!"));
    EXPECT_EQ(f.harness.network().Server().Stats().rooms, withBo ? 1u : 0u) << "no room of Ann's is left";
    if (withBo) {
      EXPECT_EQ(f.ServerRoom(f.client(1).RoomName())->members.size(), 1u);
    }
    EXPECT_TRUE(f.InScene(0, "MainMenu"));

    // The cancel was used up: the next search goes ahead.
    f.harness.network().SetSettings({});
    EXPECT_TRUE(f.FindMatch(0));
  }
}

// Without a scene name a full room cannot be loaded: it is left open (others may still leave it for another)
// and the reason is logged once, instead of closing it and asking for a load every frame.
TEST(ConnectorTest, AFullRoomIsNotClosedForAMatchSceneThatCannotLoad) {
  for (const char* scene : {"", "NoSuchScene"}) {
    SCOPED_TRACE(scene);
    MenuFixture f;
    f.AddPlayer("Ann", [&](Connector& c) {
      c.requiredPlayers = 1;
      c.gameSceneName = scene;
    });
    ASSERT_TRUE(f.StepUntilAllInLobby());
    Base::LogCapture log(f.peer(0).log());
    ASSERT_TRUE(f.FindMatch(0));
    f.harness.Step(60);
    const Net::Room* room = f.ServerRoom(f.client(0).RoomName());
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->open);
    EXPECT_EQ(room->level, "");
    EXPECT_TRUE(f.InScene(0, "MainMenu"));
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) {
                              return line.find("cannot load the match scene") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(f.harness.network().Server().Stats().refused, 0u);
  }
}

TEST(ConnectorTest, CreateCustomGameMakesARoomNamedAfterThePlayer) {
  MenuFixture f;
  f.AddPlayer("Ann");
  ASSERT_TRUE(f.StepUntilAllInLobby());
  f.As(0, [&] { f.connector(0)->CreateCustomGame(2, 4, true); });
  EXPECT_EQ(f.connector(0)->waittime, 12);
  ASSERT_TRUE(f.StepUntil([&] { return f.client(0).InRoom(); }, 120));
  EXPECT_EQ(f.client(0).RoomName(), "Ann");
  EXPECT_TRUE(f.connector(0)->inCustom);
  EXPECT_TRUE(f.connector(0)->isInCustomGame());

  const Net::Room* room = f.ServerRoom("Ann");
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->maxPlayers, 4);
  EXPECT_TRUE(room->visible);
  EXPECT_FALSE(room->cleanupOnLeave);
  EXPECT_EQ(room->props, (Net::Hashtable{{"started", Net::Value(false)},
                                         {"map", Net::Value(int32_t{2})},
                                         {"customAllowBots", Net::Value(true)},
                                         {"isInMatchmaking", Net::Value(false)}}));
  std::vector<std::string> keys = room->lobbyKeys;
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"customAllowBots", "isInMatchmaking", "map", "started"}));

  // No bots and no load while a custom room waits, whatever its count.
  f.harness.Step(8 * 60);
  EXPECT_EQ(f.client(0).RoomProperties().count("botNames"), 0u);
  EXPECT_TRUE(f.InScene(0, "MainMenu"));
  f.As(0, [&] { f.connector(0)->CancelMatchmaking(); });
  EXPECT_FALSE(f.connector(0)->isInCustomGame());
}

// The creator's start waits 3 s per place, then fills the free places with bots when the room allows them.
TEST(ConnectorTest, CustomGameStartWaitsThenAddsBotsForTheFreePlaces) {
  struct Case {
    bool allowBots;
    int sound;
    size_t bots;
  };
  for (const Case& c : {Case{true, 1, 2}, Case{false, 0, 0}}) {
    SCOPED_TRACE(c.allowBots);
    MenuFixture f;
    f.AddPlayer("Ann");
    f.AddPlayer("Bo");
    ASSERT_TRUE(f.StepUntilAllInLobby());
    f.As(0, [&] { f.connector(0)->CreateCustomGame(0, 4, c.allowBots); });
    ASSERT_TRUE(f.StepUntil([&] { return f.client(0).InRoom(); }, 120));
    f.client(1).JoinRoom("Ann");
    ASSERT_TRUE(f.StepUntil([&] { return f.connector(0)->totalPlayerCount == 2; }, 120));

    std::vector<bool> panelShown;
    f.connector(0)->showWaitingPanel = [&](bool sound) { panelShown.push_back(sound); };
    f.peer(0).prefs().SetInt(StoredKeys::kSound, c.sound);
    const double pressed = f.Now();
    f.As(0, [&] { f.connector(0)->StartGameWaiting(); });
    EXPECT_EQ(panelShown, std::vector<bool>{c.sound == 1});

    ASSERT_TRUE(f.StepUntil([&] { return f.InScene(0, MenuFixture::kMatchScene); }, 15 * 60));
    EXPECT_GE(f.Now() - pressed, 12.0);
    EXPECT_LE(f.Now() - pressed, 12.0 + 3 * f.harness.frameTime());
    ASSERT_TRUE(f.StepUntil([&] { return f.InScene(1, MenuFixture::kMatchScene); }, 60));
    const auto* names = Net::FindAs<std::vector<std::string>>(f.client(1).RoomProperties(), "botNames");
    EXPECT_EQ(names ? names->size() : 0u, c.bots);
    EXPECT_FALSE(f.ServerRoom("Ann")->open);
  }
}

// A joiner never set waittime, so as the new master its start runs at once; the bots the room already had
// count as taken places but are replaced by the fresh ones.
TEST(ConnectorTest, CustomRoomWhoseCreatorLeftStartsAtOnceOnTheNewMaster) {
  MenuFixture f;
  const auto quickBots = [](Connector& c) {
    c.startCreatingBotsAfter = 1.0f;
    c.minBotCreationTime = c.maxBotCreationTime = 1.0f;
  };
  for (const char* name : {"Ann", "Bo", "Cy"}) f.AddPlayer(name, quickBots);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  f.As(0, [&] { f.connector(0)->CreateCustomGame(0, 5, true); });
  ASSERT_TRUE(f.StepUntil([&] { return f.client(0).InRoom(); }, 120));
  for (size_t i : {1u, 2u}) f.client(i).JoinRoom("Ann");
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(0)->totalPlayerCount == 3; }, 120));

  f.As(0, [&] { f.connector(0)->CancelMatchmaking(); });
  ASSERT_TRUE(f.StepUntil([&] { return f.client(1).IsMaster(); }, 120));
  EXPECT_EQ(f.connector(1)->waittime, 0);
  // The participant leaving started bot creation on the new master.
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(1)->curBots.size() == 2; }, 10 * 60));
  ASSERT_EQ(f.connector(1)->totalPlayerCount, 4);
  const std::vector<std::string> earlier = {f.connector(1)->curBots[0].name, f.connector(1)->curBots[1].name};

  f.As(1, [&] { f.connector(1)->StartGameWaiting(); });
  EXPECT_TRUE(f.connector(1)->loadNow);
  ASSERT_TRUE(f.StepUntil([&] { return f.InScene(1, MenuFixture::kMatchScene); }, 1));
  ASSERT_TRUE(f.StepUntil([&] { return f.InScene(2, MenuFixture::kMatchScene); }, 60));
  const auto* names = Net::FindAs<std::vector<std::string>>(f.client(2).RoomProperties(), "botNames");
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->size(), 1u) << "one free place counted: 5 - (2 humans + 2 earlier bots)";
  EXPECT_EQ(f.client(2).PlayerCount() + static_cast<int>(names->size()), 3) << "the match starts short of 5";
}

}  // namespace
}  // namespace Orvane
