#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "base/log/LogCapture.h"
#include "game/harness/MenuFixture.h"
#include "game/match/GameManager.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

using Testing::MenuFixture;

const std::vector<std::string>* BotNames(Net::RoomClient& client) {
  return Net::FindAs<std::vector<std::string>>(client.RoomProperties(), "botNames");
}

// The number after the bot's stem, or -1 when the name is not one of `stems` followed by decimal digits
// without a leading zero.
long long BotNumber(const std::string& name, const std::vector<std::string>& stems) {
  for (const std::string& stem : stems) {
    if (name.rfind(stem, 0) != 0 || name.size() == stem.size()) continue;
    const std::string digits = name.substr(stem.size());
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
    if (digits.size() > 1 && digits[0] == '0') continue;
    return std::stoll(digits);
  }
  return -1;
}

// Samples the menu's Connector at the end of every frame, with the game time, into a list that outlives the scene.
class MenuProbe : public Engine::Component {
 public:
  struct Sample {
    double time;
    size_t bots;
    int count;
  };
  explicit MenuProbe(std::vector<Sample>& samples) : samples_(samples) {}
  void LateUpdate() override {
    const Connector* connector = scene().FindObjectOfType<Connector>();
    samples_.push_back({app().time().time, connector->curBots.size(), connector->totalPlayerCount});
  }

 private:
  std::vector<Sample>& samples_;
};

TEST(BotTest, TwoHumansInARoomOfFourAreToppedUpOneBotAtATimeThenTheMatchLoads) {
  MenuFixture f;
  const auto four = [](Connector& c) { c.requiredPlayers = 4; };
  f.AddPlayer("Ann", four);
  f.AddPlayer("Bo", four);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  Base::LogCapture masterLog(f.peer(0).log());
  ASSERT_TRUE(f.FindMatch(0));
  const double joined = f.peer(0).time().time;
  ASSERT_TRUE(f.FindMatchInto(1, 0));
  const Connector& ann = *f.connector(0);
  const float first = ann.startCreatingBotsAfter, lo = ann.minBotCreationTime, hi = ann.maxBotCreationTime;
  const std::vector<std::string> stems = ann.botPrefixes;
  const size_t characterCount = f.peer(0).dataCarrier().characters.size();
  ASSERT_GT(characterCount, 0u);

  // Probes see the last frame of each menu scene too, which ends with the synchronised load.
  std::vector<MenuProbe::Sample> annSamples, boSamples;
  f.peer(0).scene().CreateObject("probe").AddComponent<MenuProbe>(annSamples);
  f.peer(1).scene().CreateObject("probe").AddComponent<MenuProbe>(boSamples);
  ASSERT_TRUE(f.StepUntil([&] { return f.InScene(0, "Game") && f.InScene(1, "Game"); }, 20 * 60));
  std::vector<double> botTimes;
  for (const MenuProbe::Sample& sample : annSamples) {
    if (sample.bots > botTimes.size()) botTimes.push_back(sample.time);
  }
  std::vector<int> countsSeenByBo;
  for (const MenuProbe::Sample& sample : boSamples) {
    if (countsSeenByBo.empty() || countsSeenByBo.back() != sample.count) countsSeenByBo.push_back(sample.count);
  }

  ASSERT_EQ(botTimes.size(), 2u);
  const double frame = f.harness.frameTime();
  EXPECT_GE(botTimes[0] - joined, first + lo - frame);
  EXPECT_LE(botTimes[0] - joined, first + hi + 2 * frame);
  EXPECT_GE(botTimes[1] - botTimes[0], lo - frame);
  EXPECT_LE(botTimes[1] - botTimes[0], hi + 2 * frame);
  EXPECT_EQ(countsSeenByBo, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(std::count(masterLog.lines().begin(), masterLog.lines().end(), "New bot created!"), 2);

  Net::RoomClient& bo = f.client(1);
  const auto* names = BotNames(bo);
  const auto* scores = Net::FindAs<std::vector<Engine::Vec3>>(bo.RoomProperties(), "botScores");
  const auto* characters = Net::FindAs<std::vector<int32_t>>(bo.RoomProperties(), "botCharacters");
  ASSERT_TRUE(names && scores && characters);
  ASSERT_EQ(names->size(), 2u);
  EXPECT_EQ(*scores, (std::vector<Engine::Vec3>{{0, 0, 0}, {0, 0, 0}}));
  ASSERT_EQ(characters->size(), 2u);
  for (int32_t c : *characters) {
    EXPECT_GE(c, 0);
    EXPECT_LT(c, static_cast<int32_t>(characterCount));
  }
  const long long n0 = BotNumber((*names)[0], stems), n1 = BotNumber((*names)[1], stems);
  EXPECT_GE(n0, 0) << (*names)[0];
  EXPECT_LE(n0, Connector::kMaxFirstBotNumber);
  EXPECT_EQ(n1, n0 + 1) << (*names)[1];
  EXPECT_FALSE(f.ServerRoom(bo.RoomName())->open);
}

TEST(BotTest, BotNumbersFrom9998CountOnPastTenThousandWithoutWrapping) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) { c.requiredPlayers = 4; });
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  const std::vector<std::string> stems = f.connector(0)->botPrefixes;
  // The first draw after joining is the bot number.
  const auto seed = MenuFixture::FindSeed(
      [](Engine::Random& r) { return r.Range(0, Connector::kMaxFirstBotNumber + 1) == Connector::kMaxFirstBotNumber; });
  ASSERT_TRUE(seed);
  f.peer(0).random().Seed(*seed);
  ASSERT_TRUE(f.StepUntil([&] { return f.InScene(0, "Game"); }, 20 * 60));

  const auto* names = BotNames(f.client(0));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->size(), 3u);
  std::vector<long long> numbers;
  for (const std::string& name : *names) numbers.push_back(BotNumber(name, stems));
  EXPECT_EQ(numbers, (std::vector<long long>{9998, 9999, 10000})) << (*names)[0] << " " << (*names)[2];
}

TEST(BotTest, ANonMasterJoiningARoomWithThreeBotsCountsThemAtOnce) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) {
    c.createBots = false;
    c.minBotCreationTime = c.maxBotCreationTime = 1000.0f;  // no further bot while Bo joins
  });
  f.AddPlayer("Bo");
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  f.As(0, [&] {
    for (int i = 0; i < 3; ++i) f.connector(0)->CreateABot();
  });
  EXPECT_EQ(f.connector(0)->totalPlayerCount, 4);

  ASSERT_TRUE(f.FindMatchInto(1, 0));
  const Connector& bo = *f.connector(1);
  EXPECT_EQ(bo.totalPlayerCount, 5);
  ASSERT_EQ(bo.curBots.size(), 3u);
  const Connector& ann = *f.connector(0);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bo.curBots[i].name, ann.curBots[i].name);
    EXPECT_EQ(bo.curBots[i].characterUsing, ann.curBots[i].characterUsing);
    EXPECT_EQ(bo.curBots[i].scores, Engine::Vec3(0, 0, 0));
  }
  f.As(1, [&] { EXPECT_EQ(bo.GetBotList().size(), 3u); });
}

// Whoever is master after a departure carries on after the bots already in the room: at the usual pace when
// there are some, after the first-bot delay when there are none.
TEST(BotTest, TheNewMasterTakesOverBotCreationWhenTheMasterLeaves) {
  struct Case {
    size_t botsBefore;
    double firstNewBotAfter;  // StartCreatingBots delay + CreateABot delay
  };
  for (const Case& c : {Case{0, 3.0 + 1.0}, Case{2, 1.0 + 1.0}}) {
    SCOPED_TRACE(c.botsBefore);
    MenuFixture f;
    const auto paced = [](Connector& k) {
      k.startCreatingBotsAfter = 3.0f;
      k.minBotCreationTime = k.maxBotCreationTime = 1.0f;
    };
    f.AddPlayer("Ann", paced);
    f.AddPlayer("Bo", paced);
    ASSERT_TRUE(f.StepUntilAllInLobby());
    ASSERT_TRUE(f.FindMatch(0));
    ASSERT_TRUE(f.FindMatchInto(1, 0));
    ASSERT_TRUE(f.StepUntil([&] { return f.connector(1)->curBots.size() == c.botsBefore; }, 10 * 60));
    std::vector<std::string> earlier;
    for (const Bot& bot : f.connector(1)->curBots) earlier.push_back(bot.name);

    f.As(0, [&] { f.connector(0)->CancelMatchmaking(); });
    ASSERT_TRUE(f.StepUntil([&] { return f.client(1).IsMaster(); }, 120));
    const double switched = f.Now();
    EXPECT_EQ(f.connector(1)->totalPlayerCount, 1 + static_cast<int>(c.botsBefore));
    ASSERT_TRUE(f.StepUntil([&] { return f.connector(1)->curBots.size() > c.botsBefore; }, 10 * 60));
    EXPECT_NEAR(f.Now() - switched, c.firstNewBotAfter, 2 * f.harness.frameTime());
    const auto* names = BotNames(f.client(1));
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->size(), c.botsBefore + 1);
    EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), names->begin())) << "earlier bots stay first";
    EXPECT_FALSE(f.client(0).InRoom());
  }
}

// Bo, not the master, has a CreateABot call run (left over from when he was master, or called by anything
// else): it writes nothing and schedules nothing.
TEST(BotTest, OnlyTheMasterWritesTheBotArrays) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) { c.createBots = false; });
  f.AddPlayer("Bo");
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  ASSERT_TRUE(f.FindMatchInto(1, 0));
  Base::LogCapture log(f.peer(1).log());
  f.As(1, [&] {
    f.connector(1)->StartCreatingBots();
    f.connector(1)->CreateABot();
  });
  f.harness.Step(5 * 60);
  EXPECT_EQ(BotNames(f.client(0)), nullptr);
  EXPECT_TRUE(f.connector(1)->curBots.empty());
  EXPECT_FALSE(f.connector(1)->IsInvoking("CreateABot"));
  EXPECT_FALSE(log.Contains("New bot created!"));
  EXPECT_EQ(f.connector(1)->totalPlayerCount, 2);
}

// Schedules the Connector's next bot for the frame in which the room's last place is taken by a human, the
// frame in which the master decides the load.
class BotDueOnJoin : public Engine::Component, public RoomCallbacks {
 public:
  void OnPlayerEnteredRoom(const NetPlayer&) override {
    if (scene().FindObjectOfType<Connector>()->totalPlayerCount >= 3) {
      scene().FindObjectOfType<Connector>()->Invoke("CreateABot", 0.0f);
    }
  }
};

// The load is decided (or the room closed) before a due bot's turn comes in the frame: the bot is not added,
// so every peer builds the match from the same arrays, and the chain ends.
TEST(BotTest, NoBotIsAddedOnceTheLoadIsDecidedOrTheRoomIsClosed) {
  MenuFixture f(/*realMatchScene=*/true);
  const auto three = [](Connector& c) {
    c.requiredPlayers = 3;
    c.createBots = false;
  };
  for (const char* name : {"Ann", "Bo", "Cy"}) f.AddPlayer(name, three);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  ASSERT_TRUE(f.FindMatchInto(1, 0));
  f.peer(0).scene().CreateObject("due").AddComponent<BotDueOnJoin>();
  ASSERT_TRUE(f.FindMatchInto(2, 0));
  const auto inMatch = [&](size_t i) { return f.InScene(i, MenuFixture::kMatchScene) && f.peer(i).match().instance; };
  ASSERT_TRUE(f.StepUntil([&] { return inMatch(0) && inMatch(1) && inMatch(2); }, 120));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(BotNames(f.client(i)), nullptr) << "peer " << i;
    EXPECT_FALSE(f.peer(i).match().instance->hasBots) << "peer " << i;
    EXPECT_EQ(f.As(i, [&] { return f.peer(i).match().instance->GetPlayerList().size(); }), 3u) << "peer " << i;
  }

  // A closed room takes no bot either, whoever closed it.
  MenuFixture g;
  g.AddPlayer("Dee", [](Connector& c) { c.createBots = false; });
  ASSERT_TRUE(g.StepUntilAllInLobby());
  ASSERT_TRUE(g.FindMatch(0));
  g.client(0).SetRoomOpen(false);
  g.As(0, [&] { g.connector(0)->CreateABot(); });
  EXPECT_TRUE(g.connector(0)->curBots.empty());
  EXPECT_FALSE(g.connector(0)->IsInvoking("CreateABot"));
  EXPECT_EQ(BotNames(g.client(0)), nullptr);
}

// Cy's join and Ann's last bot cross on their way: the service lets Cy in (it knows nothing of bots), and the
// bot takes the place Cy counted on. Places go in joining order, so Cy gives his back and searches again, before
// the load that follows; the match holds the room's maximum, and Cy waits in a room of his own.
TEST(BotTest, AJoinThatCrossesTheLastBotGivesItsPlaceBack) {
  MenuFixture f(/*realMatchScene=*/true);
  const auto three = [](Connector& c) {
    c.requiredPlayers = 3;
    c.createBots = false;
  };
  f.AddPlayer("Ann", three);
  f.AddPlayer("Cy", three);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  f.As(0, [&] { f.connector(0)->CreateABot(); });
  f.harness.network().SetSettings({0.05, 0.0, 0.0, 1});
  const int32_t* map = Net::FindAs<int32_t>(f.client(0).RoomProperties(), "map");
  ASSERT_NE(map, nullptr);
  f.peer(1).prefs().SetInt(StoredKeys::kMap, *map);
  f.As(1, [&] { f.connector(1)->FindMatch(); });  // reaches the service just before the bot
  f.As(0, [&] { f.connector(0)->CreateABot(); });
  const std::string annRoom = f.client(0).RoomName();

  const auto inMatch = [&](size_t i) { return f.InScene(i, MenuFixture::kMatchScene) && f.peer(i).match().instance; };
  ASSERT_TRUE(f.StepUntil([&] { return inMatch(0); }, 120));
  ASSERT_TRUE(f.StepUntil([&] { return f.client(1).InRoom() && f.client(1).RoomName() != annRoom; }, 300));
  f.harness.Step(60);
  EXPECT_FALSE(inMatch(1));
  EXPECT_TRUE(f.client(1).IsMaster()) << "Cy made a room of his own";
  EXPECT_EQ(f.ServerRoom(annRoom)->members.size(), 1u);
  EXPECT_EQ(f.As(0, [&] { return f.peer(0).match().instance->GetPlayerList().size(); }), 3u) << "Ann and two bots";
}

// A custom room is never loaded by its count, so a chain started by a leave would go on adding bots; it stops
// when the room's places are taken, and starts again when one comes free.
TEST(BotTest, BotsNeverTakeMoreThanTheFreePlacesOfACustomRoom) {
  MenuFixture f;
  const auto quick = [](Connector& c) {
    c.startCreatingBotsAfter = 0.5f;
    c.minBotCreationTime = c.maxBotCreationTime = 0.5f;
  };
  for (const char* name : {"Ann", "Bo", "Cy"}) f.AddPlayer(name, quick);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  f.As(0, [&] { f.connector(0)->CreateCustomGame(0, 3, true); });
  ASSERT_TRUE(f.StepUntil([&] { return f.client(0).InRoom(); }, 120));
  for (size_t i : {1u, 2u}) f.client(i).JoinRoom("Ann");
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(0)->totalPlayerCount == 3; }, 120));
  f.As(2, [&] { f.connector(2)->CancelMatchmaking(); });
  f.harness.Step(6 * 60);
  ASSERT_NE(BotNames(f.client(1)), nullptr);
  EXPECT_EQ(BotNames(f.client(1))->size(), 1u) << "two humans and one bot fill three places";
  EXPECT_EQ(f.connector(0)->totalPlayerCount, 3);
  EXPECT_FALSE(f.connector(0)->IsInvoking("CreateABot")) << "the chain ended";
}

// Bot arrays that break the protocol's shape are not counted; the count stays until a sound write arrives.
TEST(BotTest, MalformedBotArraysAreIgnoredUntilTheyAreWrittenWhole) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) { c.createBots = false; });
  f.AddPlayer("Bo");
  ASSERT_TRUE(f.StepUntilAllInLobby());
  ASSERT_TRUE(f.FindMatch(0));
  ASSERT_TRUE(f.FindMatchInto(1, 0));
  const Net::Value twoNames(std::vector<std::string>{"X1", "Y2"});
  const Net::Value twoScores(std::vector<Engine::Vec3>{{0, 0, 0}, {0, 0, 0}});
  const Net::Value twoCharacters(std::vector<int32_t>{0, 1});
  const Net::Hashtable sound{{"botNames", twoNames}, {"botScores", twoScores}, {"botCharacters", twoCharacters}};
  struct Case {
    const char* what;
    Net::Hashtable write;
  };
  const Case cases[] = {
      {"scores missing", {{"botNames", twoNames}, {"botScores", Net::Value()}, {"botCharacters", twoCharacters}}},
      {"characters ill-typed", {{"botNames", twoNames}, {"botScores", twoScores}, {"botCharacters", Net::Value("0")}}},
      {"names ill-typed",
       {{"botNames", Net::Value(int32_t{2})}, {"botScores", twoScores}, {"botCharacters", twoCharacters}}},
      {"unequal lengths",
       {{"botNames", twoNames},
        {"botScores", Net::Value(std::vector<Engine::Vec3>{{0, 0, 0}})},
        {"botCharacters", twoCharacters}}},
  };
  const auto Arrived = [&](const Net::Hashtable& write) {
    const Net::Hashtable& props = f.client(1).RoomProperties();
    return std::all_of(write.begin(), write.end(), [&](const auto& entry) {
      auto it = props.find(entry.first);
      return entry.second.IsNull() ? it == props.end() : it != props.end() && it->second == entry.second;
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.client(0).SetRoomProperties(sound);
    ASSERT_TRUE(f.StepUntil([&] { return f.connector(1)->totalPlayerCount == 4; }, 60));
    Base::LogCapture log(f.peer(1).log());
    f.client(0).SetRoomProperties(c.write);
    ASSERT_TRUE(f.StepUntil([&] { return Arrived(c.write); }, 60));
    f.harness.Step(5);
    EXPECT_EQ(f.connector(1)->totalPlayerCount, 4) << "abandoned, the last count stands";
    EXPECT_EQ(f.connector(1)->curBots.size(), 2u);
    f.As(1, [&] { EXPECT_TRUE(f.connector(1)->GetBotList().empty()); });
    EXPECT_TRUE(log.Contains("bot arrays are ignored until they change"));
  }
}

// The bot number the generator gives right after `seed`: each chain's first draw.
int FirstBotNumber(uint64_t seed) {
  Engine::Random random(seed);
  return random.Range(0, Connector::kMaxFirstBotNumber + 1);
}

// Searching again starts a new chain with a new draw instead of counting on: with the generator in the same
// state the first bot gets the first name of the earlier room again.
TEST(BotTest, SearchingAgainDrawsTheBotNumberAfreshSoAnEarlierNameComesBack) {
  MenuFixture f;
  f.AddPlayer("Ann", [](Connector& c) {
    c.startCreatingBotsAfter = 1.0f;
    c.minBotCreationTime = c.maxBotCreationTime = 1.0f;
  });
  ASSERT_TRUE(f.StepUntilAllInLobby());
  const std::vector<std::string> stems = f.connector(0)->botPrefixes;
  constexpr uint64_t kSeed = 4242;
  const int drawn = FirstBotNumber(kSeed);

  ASSERT_TRUE(f.FindMatch(0));
  f.peer(0).random().Seed(kSeed);
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(0)->curBots.size() == 2; }, 10 * 60));
  ASSERT_NE(BotNames(f.client(0)), nullptr);
  const std::vector<std::string> earlier = *BotNames(f.client(0));
  EXPECT_EQ(BotNumber(earlier[0], stems), drawn) << earlier[0];
  EXPECT_EQ(BotNumber(earlier[1], stems), drawn + 1) << earlier[1];
  const std::string earlierRoom = f.client(0).RoomName();

  // Out of a room for longer than the bot delay, so the earlier chain's next call finds no room and ends.
  f.As(0, [&] { f.connector(0)->CancelMatchmaking(); });
  f.harness.Step(2 * 60);
  ASSERT_TRUE(f.FindMatch(0));
  EXPECT_NE(f.client(0).RoomName(), earlierRoom);
  EXPECT_EQ(BotNames(f.client(0)), nullptr) << "a new room starts without bots";
  f.peer(0).random().Seed(kSeed);
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(0)->curBots.size() == 1; }, 10 * 60));
  const auto* names = BotNames(f.client(0));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->size(), 1u);
  EXPECT_EQ((*names)[0], earlier[0]) << "drawn afresh, not counted on from " << drawn + 2;
  EXPECT_EQ(f.connector(0)->bnp, drawn + 1);
}

// A new master rebuilds the list from the room and then draws a number of its own, so a name already in the
// room can come again: both entries stay and both count.
TEST(BotTest, ANewMasterDrawsTheBotNumberAfreshAndMayRepeatANameInTheRoom) {
  MenuFixture f;
  const auto paced = [](Connector& c) {
    c.startCreatingBotsAfter = 1.0f;
    c.minBotCreationTime = c.maxBotCreationTime = 1.0f;
  };
  f.AddPlayer("Ann", paced);
  f.AddPlayer("Bo", paced);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  const std::vector<std::string> stems = f.connector(0)->botPrefixes;
  constexpr uint64_t kSeed = 777;
  const int drawn = FirstBotNumber(kSeed);

  ASSERT_TRUE(f.FindMatch(0));
  f.peer(0).random().Seed(kSeed);
  ASSERT_TRUE(f.FindMatchInto(1, 0));
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(0)->curBots.size() == 2; }, 10 * 60));
  ASSERT_NE(BotNames(f.client(0)), nullptr);
  const std::vector<std::string> earlier = *BotNames(f.client(0));
  ASSERT_EQ(BotNumber(earlier[0], stems), drawn) << earlier[0];

  // Bo's generator in the state Ann's was in when her chain began.
  f.peer(1).random().Seed(kSeed);
  f.As(0, [&] { f.connector(0)->CancelMatchmaking(); });
  ASSERT_TRUE(f.StepUntil([&] { return f.client(1).IsMaster(); }, 120));
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(1)->curBots.size() == 3; }, 10 * 60));
  const auto* names = BotNames(f.client(1));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->size(), 3u);
  EXPECT_EQ((*names)[0], earlier[0]);
  EXPECT_EQ((*names)[1], earlier[1]);
  EXPECT_EQ((*names)[2], earlier[0]) << "a fresh draw, not " << earlier[1] << " counted on";
  EXPECT_EQ(f.connector(1)->bnp, drawn + 1);
  EXPECT_EQ(f.connector(1)->totalPlayerCount, 4) << "Bo and three bots, two of them of one name";
}

// Cy leaves Ann's custom room while her start waits: Ann, still master, begins adding bots. When the wait
// ends the start counts that bot as a taken place, replaces the room's bots with fresh ones for the places
// left, and the match opens one short of the room's maximum.
TEST(BotTest, ABotAddedAfterALeaveInACustomRoomLeavesTheMatchShortOfItsMaximum) {
  MenuFixture f(/*realMatchScene=*/true);
  // The leave's chain adds its first bot 3 + 5 s after the leave and its second only after the 12 s wait.
  const auto paced = [](Connector& c) {
    c.startCreatingBotsAfter = 3.0f;
    c.minBotCreationTime = c.maxBotCreationTime = 5.0f;
  };
  for (const char* name : {"Ann", "Bo", "Cy"}) f.AddPlayer(name, paced);
  ASSERT_TRUE(f.StepUntilAllInLobby());
  f.As(0, [&] { f.connector(0)->CreateCustomGame(0, 4, true); });
  ASSERT_TRUE(f.StepUntil([&] { return f.client(0).InRoom(); }, 120));
  for (size_t i : {1u, 2u}) f.client(i).JoinRoom("Ann");
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(0)->totalPlayerCount == 3; }, 120));
  EXPECT_EQ(BotNames(f.client(0)), nullptr) << "joining a custom room starts no bots";

  const double pressed = f.Now();
  f.As(0, [&] { f.connector(0)->StartGameWaiting(); });
  f.As(2, [&] { f.connector(2)->CancelMatchmaking(); });
  ASSERT_TRUE(f.StepUntil([&] { return f.connector(0) && f.connector(0)->curBots.size() == 1; }, 12 * 60));
  EXPECT_TRUE(f.InScene(0, "MainMenu")) << "the start still waits";
  EXPECT_EQ(f.connector(0)->totalPlayerCount, 3);
  ASSERT_TRUE(f.StepUntil([&] { return f.InScene(1, "MainMenu") && f.connector(1)->curBots.size() == 1; }, 60));

  const auto inMatch = [&](size_t i) { return f.InScene(i, MenuFixture::kMatchScene) && f.peer(i).match().instance; };
  ASSERT_TRUE(f.StepUntil([&] { return inMatch(0) && inMatch(1); }, 15 * 60));
  EXPECT_GE(f.Now() - pressed, 12.0);
  const auto* names = BotNames(f.client(1));
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->size(), 1u) << "one place counted free: 4 - (2 humans + the earlier bot)";
  const int maximum = f.client(1).MaxPlayers();
  EXPECT_EQ(maximum, 4);
  for (size_t i : {0u, 1u}) {
    const size_t participants = f.As(i, [&] { return f.peer(i).match().instance->GetPlayerList().size(); });
    EXPECT_EQ(participants, 3u) << "peer " << i;
    EXPECT_LT(static_cast<int>(participants), maximum);
  }
}

}  // namespace
}  // namespace Orvane
