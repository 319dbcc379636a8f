#include <gtest/gtest.h>

#include <thread>

#include "base/log/LogCapture.h"
#include "game/frontend/ClientSession.h"
#include "game/frontend/MatchNarrator.h"
#include "game/harness/MenuFixture.h"
#include "game/session/MatchProtocol.h"
#include "game/session/StoredKeys.h"
#include "net/transport/EnetClientTransport.h"
#include "support/ServerProcess.h"

namespace Orvane {
namespace {

using Testing::MenuFixture;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> Expected(const std::string& searcher, const std::vector<std::string>& joined) {
  std::vector<std::string> lines{"Connected to the room service", "Searching for a match as " + searcher};
  for (size_t i = 0; i < joined.size(); ++i) {
    lines.push_back(joined[i] + " joined (" + std::to_string(i + 1) + "/" + std::to_string(joined.size()) + ")");
  }
  for (const char* line : {"Match scene loaded", "3", "2", "1", "Fight!"}) lines.push_back(line);
  return lines;
}

// Two headless players on the loopback: each presses Match, tells who joins with the count, follows the master
// into the real match scene and counts down from the match manager's countdown, with its sounds where "Sound"
// is on.
TEST(MatchmakingNarratorTest, BothPlayersTellTheRoomFillingAndTheCountdown) {
  MenuFixture f(/*realMatchScene=*/true);
  const auto three = [](Connector& c) { c.requiredPlayers = 3; };
  f.AddPlayer("Ann", three);
  f.AddPlayer("Bo", three);
  for (size_t i = 0; i < 2; ++i) {
    f.peer(i).prefs().SetInt(StoredKeys::kSound, i == 0 ? 1 : 0);
    f.peer(i).prefs().SetInt(StoredKeys::kMusic, 0);
  }
  std::vector<std::string> lines[2];
  std::vector<std::string> sounds[2];
  MatchNarrator narrators[2] = {MatchNarrator([&](const std::string& l) { lines[0].push_back(l); }),
                                MatchNarrator([&](const std::string& l) { lines[1].push_back(l); })};
  const auto poll = [&](size_t i) {
    const auto& device = dynamic_cast<const Engine::NullAudio&>(f.peer(i).audio());
    const int played = device.playedCount();
    f.As(i, [&] { narrators[i].Poll(f.peer(i)); });
    if (device.playedCount() != played) sounds[i].push_back(device.lastPlayed());
  };
  // Bo waits in the menu until Ann's room exists, so that both do not create rooms of their own.
  ASSERT_TRUE(f.StepUntil([&] { poll(0); return f.client(0).InRoom(); }, 600));
  ASSERT_TRUE(f.StepUntil([&] { poll(0); poll(1); return Has(lines[0], "Fight!") && Has(lines[1], "Fight!"); },
                          30 * 60));

  const auto* bots = Net::FindAs<std::vector<std::string>>(f.client(1).RoomProperties(), "botNames");
  ASSERT_NE(bots, nullptr);
  ASSERT_EQ(bots->size(), 1u);
  const std::string bot = "Bot " + (*bots)[0];
  EXPECT_EQ(lines[0], Expected("Ann", {"Ann", "Bo", bot}));
  EXPECT_EQ(lines[1], Expected("Bo", {"Ann", "Bo", bot}));
  EXPECT_EQ(sounds[0], (std::vector<std::string>{"countdown-3", "countdown-2", "countdown-1", "fight"}));
  EXPECT_TRUE(sounds[1].empty()) << "Bo has sound off";
}

// Text from peers reaches the player's screen and the log as part of one line. Names on the wire hold no control
// characters, but property values may: a bot's name with line breaks (written by a hostile master) can neither
// add a "Fight!" nor a forged error line.
TEST(MatchmakingNarratorTest, TextFromPeersIsToldWithinOneLine) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) { c.createBots = false; });
  std::vector<std::string> lines;
  MatchNarrator narrator([&](const std::string& l) { lines.push_back(l); });
  const auto poll = [&] { f.As(0, [&] { narrator.Poll(f.peer(0)); }); };
  Testing::ScriptedPeer& eve = f.harness.AddScriptedPeer("Eve");
  eve.client().Connect("0.1");
  ASSERT_TRUE(f.StepUntil([&] { poll(); return eve.client().IsConnectedAndReady(); }, 120));
  Net::RoomOptions ownRoom;
  ownRoom.maxPlayers = 6;
  ownRoom.props = MatchProtocol::QuickMatchRoom(6, 0).props;
  eve.client().CreateRoom("", ownRoom);
  ASSERT_TRUE(f.StepUntil([&] { poll(); return eve.client().InRoom(); }, 120));
  ASSERT_TRUE(f.StepUntil([&] { poll(); return f.client(0).IsConnectedAndReady() && f.client(0).InLobby(); }, 600));
  ASSERT_TRUE(f.FindMatch(0));
  Base::LogCapture log(f.peer(0).log());
  const std::string forged = "Rex\nFight!\n[error] forged by a peer";
  eve.client().SetRoomProperties({{MatchProtocol::kBotNames, Net::Value(std::vector<std::string>{forged})},
                                  {MatchProtocol::kBotScores, Net::Value(std::vector<MatchProtocol::BotScore>(1))},
                                  {MatchProtocol::kBotCharacters, Net::Value(std::vector<int32_t>{0})}});
  ASSERT_TRUE(f.StepUntil([&] { poll(); return f.connector(0)->curBots.size() == 1; }, 120));
  f.As(0, [&] { f.peer(0).log().Info("Bot ", f.connector(0)->curBots[0].name, " counted"); });
  poll();

  EXPECT_TRUE(Has(lines, "Bot Rex\\nFight!\\n[error] forged by a peer joined (3/6)")) << lines.back();
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(line, "Fight!");
  }
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back(), "Bot Rex\\nFight!\\n[error] forged by a peer counted");
}

// A lost connection is told once, the player searches again once the lobby is back, and the retries in between
// stay quiet.
TEST(MatchmakingNarratorTest, ALostConnectionIsToldAndTheSearchStartsAgain) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) { c.createBots = false; });
  std::vector<std::string> lines;
  MatchNarrator narrator([&](const std::string& l) { lines.push_back(l); });
  const auto poll = [&] { f.As(0, [&] { narrator.Poll(f.peer(0)); }); };
  ASSERT_TRUE(f.StepUntil([&] { poll(); return f.client(0).InRoom(); }, 600));
  f.harness.network().CutLink(1);
  ASSERT_TRUE(f.StepUntil([&] { poll(); return !f.client(0).IsConnected(); }, 120));
  ASSERT_TRUE(f.StepUntil([&] { poll(); return f.client(0).InRoom(); }, 1200));
  const std::vector<std::string> expected{"Connected to the room service", "Searching for a match as Ann",
                                          "Ann joined (1/6)",              "Lost the room service; reconnecting",
                                          "Connected to the room service", "Searching for a match as Ann",
                                          "Ann joined (1/6)"};
  EXPECT_EQ(lines, expected);
}

// The reason a match was left (set by the match before it goes back to the menu) is told once per setting.
TEST(MatchmakingNarratorTest, TheSessionsMessageForThePlayerIsToldOnce) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) { c.createBots = false; });
  std::vector<std::string> lines;
  MatchNarrator narrator([&](const std::string& l) { lines.push_back(l); }, /*autoPress=*/false);
  const auto poll = [&] { f.As(0, [&] { narrator.Poll(f.peer(0)); }); };
  f.peer(0).dataCarrier().message = "You've been disconnected from the game!";
  for (int i = 0; i < 3; ++i) poll();
  f.peer(0).dataCarrier().message.clear();
  poll();
  f.peer(0).dataCarrier().message = "You've been disconnected from the game!";
  poll();
  EXPECT_EQ(lines, std::vector<std::string>(2, "You've been disconnected from the game!"));
}

// Over UDP against the real server program: two headless players meet, a bot fills the room, both load the
// match scene and see the countdown to the fight. Frames are paced loosely in real time, and bounded.
TEST(MatchmakingNarratorTest, TwoHeadlessPlayersMeetOverEnetOnTheRealServer) {
  NetTest::ServerProcess server;
  ASSERT_TRUE(server.Running());
  const uint16_t port = server.Port();
  ASSERT_NE(port, 0);

  std::vector<std::string> lines[2];
  std::unique_ptr<ClientSession> sessions[2];
  const char* names[2] = {"Ann", "Bo"};
  for (size_t i = 0; i < 2; ++i) {
    ClientSessionOptions options;
    options.name = names[i];
    options.net.transport = Net::EnetClientTransport::Factory("127.0.0.1", port);
    options.where = "127.0.0.1:" + std::to_string(port);
    options.app.seed = 7 + i;
    sessions[i] = std::make_unique<ClientSession>(std::move(options),
                                                  [&lines, i](const std::string& l) { lines[i].push_back(l); });
    sessions[i]->log().SetConsoleLevel(Base::LogLevel::Warning);
    Engine::Application::Scope scope(*sessions[i]);
    sessions[i]->scene().FindObjectOfType<Connector>()->requiredPlayers = 3;
  }
  EXPECT_EQ(sessions[0]->prefs().GetString("name"), "Ann");
  EXPECT_EQ(sessions[1]->net().client().LocalName(), "Bo");

  const auto tick = [&](size_t i) { sessions[i]->Tick(1.0 / 60.0); };
  bool annInRoom = false, bothFought = false;
  for (int frame = 0; frame < 60 * 60 && !bothFought; ++frame) {
    tick(0);
    annInRoom = annInRoom || sessions[0]->net().client().InRoom();
    if (annInRoom) tick(1);  // Bo searches once Ann's room exists
    bothFought = Has(lines[0], "Fight!") && Has(lines[1], "Fight!");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(bothFought) << "Ann: " << lines[0].size() << " lines, Bo: " << lines[1].size() << " lines";
  EXPECT_EQ(sessions[0]->net().client().RoomName(), sessions[1]->net().client().RoomName());
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(lines[i].at(0), "Connecting to the room service at 127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(Has(lines[i], "Ann joined (1/3)"));
    EXPECT_TRUE(Has(lines[i], "Bo joined (2/3)"));
    EXPECT_TRUE(Has(lines[i], "Match scene loaded"));
    EXPECT_TRUE(Has(lines[i], "1"));
    EXPECT_EQ(sessions[i]->scene().name(), "Game");
  }
  EXPECT_EQ(server.Terminate(5.0), 0);
}

}  // namespace
}  // namespace Orvane
