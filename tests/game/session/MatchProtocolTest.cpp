// The protocol's readers and writers: what each key accepts and refuses, with the reason, and what writers will
// not put on the wire.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/harness/MenuFixture.h"
#include "game/session/MatchProtocol.h"

namespace Orvane {
namespace {

namespace P = MatchProtocol;

// NaN fails every ordered comparison, so a range check written as "refuse if below or above" would
// let it through. The NaN cases below catch such a check.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Turns the three states of a read into text for failure messages. reason() is asked for only once
// refused() has held, so a missing or accepted read never reaches it.
template <class T>
std::string Describe(const SharedValue<T>& read) {
  if (read.missing()) return "missing";
  if (read.refused()) return "refused: " + read.reason();
  return "ok";
}

// Each value goes through four readers: the two game start keys and two indexed spawn keys. The
// range includes both ends: 0.0 and kMaxServiceTime are taken, while -0.5 and twice the maximum
// are refused. There is no conversion either, so the integer 3 and the text "3" are refused
// although they look like good numbers.
TEST(MatchProtocol, ServiceTimesMustBeFiniteAndWithinTheClocksRange) {
  struct Case {
    Net::Value value;
    bool ok;
  };
  const Case cases[] = {{Net::Value(0.0), true},          {Net::Value(12.5), true},
                        {Net::Value(P::kMaxServiceTime), true}, {Net::Value(kNaN), false},
                        {Net::Value(kInf), false},        {Net::Value(-kInf), false},
                        {Net::Value(-0.5), false},        {Net::Value(P::kMaxServiceTime * 2), false},
                        {Net::Value(int32_t{3}), false},  {Net::Value("3"), false}};
  for (const Case& c : cases) {
    // A value that holds no double has nothing to dereference, so -999 is traced in its place. The
    // int and the string case both show that number.
    SCOPED_TRACE(::testing::PrintToString(c.value.Get<double>() ? *c.value.Get<double>() : -999.0));
    for (const char* key : {P::kGameStartsIn, P::kGameStartTime}) {
      const Net::Hashtable room{{key, c.value}};
      // The loop's key is a plain char pointer. Making one side a std::string compares the text
      // and not the addresses.
      const SharedValue<double> read = key == std::string(P::kGameStartsIn) ? P::ReadGameStartsIn(room)
                                                                            : P::ReadGameStartTime(room);
      EXPECT_EQ(read.ok(), c.ok) << key << ": " << Describe(read);
      // The key is present in this table, so a bad value has to come back as refused and not as
      // missing; checking ok() alone would not tell the two apart.
      EXPECT_EQ(read.refused(), !c.ok) << key;
      if (read.refused()) {
        // The reason has to name its key, or a reader of the message could not tell which property
        // was bad.
        EXPECT_NE(read.reason().find(key), std::string::npos) << read.reason();
      }
    }
    const Net::Hashtable spawns{{"NextWeaponSpawn3", c.value}, {"NextPowerUpSpawn0", c.value}};
    EXPECT_EQ(P::ReadNextWeaponSpawn(spawns, 3).ok(), c.ok);
    EXPECT_EQ(P::ReadNextPowerUpSpawn(spawns, 0).ok(), c.ok);
  }
  EXPECT_TRUE(P::ReadGameStartsIn({}).missing());
  // Index 30 asks for "NextWeaponSpawn30" while the table holds only "NextWeaponSpawn3". A lookup
  // that matched by prefix would find it; the right answer is missing.
  EXPECT_TRUE(P::ReadNextWeaponSpawn({{"NextWeaponSpawn3", Net::Value(1.0)}}, 30).missing());
}

// Score takes -1 and 0 but not 1. Kills run from 0 up to and including kMaxCount, and deaths are
// refused one above it. A character must be below the limit passed in, so with 6 the last good
// index is 5. Types are strict too: a double -1.0, a bool and a uint8_t are refused even where
// their number would fit.
TEST(MatchProtocol, ParticipantCountsAndIndicesAreChecked) {
  struct Case {
    const char* key;
    Net::Value value;
    bool ok;
  };
  const Case cases[] = {
      {P::kScore, Net::Value(int32_t{-1}), true},       {P::kScore, Net::Value(int32_t{0}), true},
      {P::kScore, Net::Value(int32_t{1}), false},       {P::kScore, Net::Value(-1.0), false},
      {P::kKills, Net::Value(int32_t{0}), true},        {P::kKills, Net::Value(P::kMaxCount), true},
      {P::kKills, Net::Value(int32_t{-1}), false},      {P::kDeaths, Net::Value(P::kMaxCount + 1), false},
      {P::kOtherScore, Net::Value(int32_t{7}), true},   {P::kOtherScore, Net::Value(true), false},
      {P::kCharacter, Net::Value(int32_t{5}), true},    {P::kCharacter, Net::Value(int32_t{6}), false},
      {P::kCharacter, Net::Value(int32_t{-1}), false},  {P::kCharacter, Net::Value(uint8_t{1}), false},
  };
  for (const Case& c : cases) {
    const Net::Hashtable player{{c.key, c.value}};
    // Starts as missing, so a case that expects ok fails if its key has no branch below.
    SharedValue<int32_t> read = SharedValue<int32_t>::Missing();
    const std::string key = c.key;
    if (key == P::kScore) read = P::ReadScore(player);
    if (key == P::kKills) read = P::ReadKills(player);
    if (key == P::kDeaths) read = P::ReadDeaths(player);
    if (key == P::kOtherScore) read = P::ReadOtherScore(player);
    if (key == P::kCharacter) read = P::ReadCharacter(player, 6);
    EXPECT_EQ(read.ok(), c.ok) << key << ": " << Describe(read);
    if (read.ok()) {
      // Wrapping the result again and comparing it with the input shows that the reader passes the
      // number on unchanged, for instance that a score of -1 is not raised to 0.
      EXPECT_EQ(Net::Value(*read), c.value);
    }
  }
  EXPECT_EQ(P::ReadDeaths({}).value_or(0), 0) << "missing";
}

// The three arrays run in parallel: entry 1 of each describes Nova2, with scores 2, 1, 3 and
// character 5, the highest index allowed under the limit of 6 used below. Tests copy this sound
// set and spoil one thing, so a refusal can only come from that change.
P::BotArrays TwoBots() { return {{"Rex1", "Nova2"}, {{0, 0, 0}, {2, 1, 3}}, {0, 5}}; }

// Stores the arrays as they are, without going through the writers. That is how malformed arrays
// get as far as the reader.
Net::Hashtable RoomWith(const P::BotArrays& bots) {
  return {{P::kBotNames, Net::Value(bots.names)},
          {P::kBotScores, Net::Value(bots.scores)},
          {P::kBotCharacters, Net::Value(bots.characters)}};
}

// The names key decides whether there are bots at all: without it the read is missing. Once it is
// there, one bad or absent array refuses the whole set, so callers never get names without
// matching scores and characters.
TEST(MatchProtocol, BotArraysAreReadWholeOrNotAtAll) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Net::Hashtable room;
    const char* reason;  ///< empty when the arrays are taken
  };
  Net::Hashtable noScores = RoomWith(TwoBots());
  // Names and characters remain, so the reader must call this incomplete and not missing.
  noScores.erase(P::kBotScores);
  Net::Hashtable stringCharacters = RoomWith(TwoBots());
  stringCharacters[P::kBotCharacters] = Net::Value("0");
  P::BotArrays shortScores = TwoBots();
  shortScores.scores.pop_back();
  P::BotArrays nanScore = TwoBots();
  // The bad numbers sit in different entries and components (here y of the second bot, below x and
  // z of the first), so a check of just one component would not pass.
  nanScore.scores[1].y = nan;
  P::BotArrays infScore = TwoBots();
  infScore.scores[0].x = std::numeric_limits<float>::infinity();
  P::BotArrays negativeScore = TwoBots();
  negativeScore.scores[0].z = -1.0f;
  P::BotArrays hugeScore = TwoBots();
  // 1e30 is finite and positive, so the NaN, infinity and sign checks let it by. It is still far
  // above what an int32_t holds (about 2.1e9), and converting it to one would be undefined.
  hugeScore.scores[0].x = 1e30f;
  P::BotArrays unknownCharacter = TwoBots();
  unknownCharacter.characters[1] = 6;
  P::BotArrays tooMany;
  // All three arrays get 4000 well-formed entries, which leaves the count against the 5 places as
  // the only ground for refusal.
  for (int i = 0; i < 4000; ++i) {
    tooMany.names.push_back("Bot" + std::to_string(i));
    tooMany.scores.push_back({});
    tooMany.characters.push_back(0);
  }
  const Case cases[] = {
      {"two sound bots", RoomWith(TwoBots()), ""},
      {"scores missing", noScores, "incomplete"},
      {"characters ill-typed", stringCharacters, "wrong type"},
      {"a score short", RoomWith(shortScores), "has 1 entries for 2 bots"},
      {"NaN score", RoomWith(nanScore), "not a count"},
      {"infinite score", RoomWith(infScore), "not a count"},
      {"negative score", RoomWith(negativeScore), "not a count"},
      {"huge score", RoomWith(hugeScore), "not a count"},
      {"unknown character", RoomWith(unknownCharacter), "not an index below 6"},
      {"4000 bots", RoomWith(tooMany), "holds 4000 bots, more than the 5 places"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SharedValue<P::BotArrays> read = P::ReadBots(c.room, 5, 6);
    if (*c.reason == '\0') {
      ASSERT_TRUE(read.ok()) << Describe(read);
      EXPECT_EQ(*read, TwoBots());
    } else {
      // Asserted and not just expected, because the next line reads a reason that only a refused
      // read is sure to have.
      ASSERT_TRUE(read.refused()) << Describe(read);
      EXPECT_NE(read.reason().find(c.reason), std::string::npos) << read.reason();
    }
  }
  EXPECT_TRUE(P::ReadBots({}, 5, 6).missing());
  // Scores alone count as no bots, whereas names without scores, as in noScores above, count as a
  // broken set.
  EXPECT_TRUE(P::ReadBots({{P::kBotScores, Net::Value(TwoBots().scores)}}, 5, 6).missing()) << "botNames decides";

  // The bot count comes from the caller and not from the names in the room: the same two scores
  // pass for 2 and are refused for 3.
  EXPECT_TRUE(P::ReadBotScores(RoomWith(TwoBots()), 2).ok());
  EXPECT_TRUE(P::ReadBotScores(RoomWith(TwoBots()), 3).refused()) << "one entry per bot";
  EXPECT_TRUE(P::ReadBotScores(RoomWith(nanScore), 2).refused());
  // One place is held back from bots, so a room for 6 takes 5 of them and a room for 1 takes none.
  EXPECT_EQ(P::BotPlaces(6), 5u);
  EXPECT_EQ(P::BotPlaces(1), 0u);
}

TEST(MatchProtocol, RankingsAndFlagsAreChecked) {
  const Net::Hashtable room{{P::kRankings, Net::Value(std::vector<std::string>{"Ann", "Rex1", "Bo"})},
                            {P::kDraw, Net::Value(false)},
                            {P::kStarted, Net::Value(int32_t{1})},
                            {P::kMap, Net::Value(int32_t{2})}};
  // For rankings the limit is a count, so three names pass with 3 and fail with 2. For the map
  // further down it is an exclusive bound: index 2 passes with 3 and fails with 2.
  EXPECT_TRUE(P::ReadRankings(room, 3).ok());
  EXPECT_TRUE(P::ReadRankings(room, 2).refused());
  EXPECT_TRUE(P::ReadDraw(room).ok());
  EXPECT_TRUE(P::ReadStarted(room).refused()) << "an int is no bool";
  EXPECT_TRUE(P::ReadCustomAllowBots(room).missing());
  EXPECT_TRUE(P::ReadMap(room, 3).ok());
  EXPECT_TRUE(P::ReadMap(room, 2).refused());
}

TEST(MatchProtocol, TheRoomsTheGameCreatesCarryTheirPropertiesAndListings) {
  const Net::RoomOptions quick = P::QuickMatchRoom(6, 1);
  EXPECT_EQ(quick.maxPlayers, 6);
  EXPECT_FALSE(quick.cleanupOnLeave);
  EXPECT_EQ(quick.props, (Net::Hashtable{{"started", Net::Value(false)},
                                         {"map", Net::Value(int32_t{1})},
                                         {"isInMatchmaking", Net::Value(true)}}));
  EXPECT_EQ(quick.lobbyKeys, std::vector<std::string>{"isInMatchmaking"});
  const Net::RoomOptions custom = P::CustomRoom(4, 0, true);
  EXPECT_EQ(custom.props.at("customAllowBots"), Net::Value(true));
  EXPECT_EQ(custom.props.at("isInMatchmaking"), Net::Value(false));
  EXPECT_EQ(custom.lobbyKeys.size(), 4u);
  EXPECT_EQ(P::QuickMatchFilter(1),
            (Net::Hashtable{{"isInMatchmaking", Net::Value(true)}, {"map", Net::Value(int32_t{1})}}));
  EXPECT_EQ(P::NextWeaponSpawnKey(0), "NextWeaponSpawn0");
  EXPECT_EQ(P::NextPowerUpSpawnKey(12), "NextPowerUpSpawn12");
}

// Writers keep to the readers' rules: nothing leaves this peer that another peer would refuse.
TEST(MatchProtocol, WritersRefuseWhatReadersWouldRefuse) {
  Testing::MenuFixture f;
  // Three required players leave one free place once Bo has joined. The bot counts below are
  // chosen around that one place.
  f.AddPlayer("Ann", [](Connector& c) {
    c.createBots = false;
    c.requiredPlayers = 3;
  });
  f.AddPlayer("Bo", [](Connector& c) { c.createBots = false; });
  ASSERT_TRUE(f.StepUntilAllInLobby());
  // Ann searches first and Bo is then sent into her room, which makes Ann the master. The accepted
  // WriteBots call depends on that.
  ASSERT_TRUE(f.FindMatch(0));
  ASSERT_TRUE(f.FindMatchInto(1, 0));
  Net::RoomClient& ann = f.client(0);
  Net::RoomClient& bo = f.client(1);
  f.As(0, [&] {
    EXPECT_FALSE(P::WriteGameStartsIn(ann, kNaN));
    EXPECT_FALSE(P::WriteGameStartTime(ann, -1.0));
    EXPECT_FALSE(P::WriteBotScores(ann, {{0, std::numeric_limits<float>::infinity(), 0}}));
    P::BotArrays two = TwoBots();
    EXPECT_FALSE(P::WriteBots(ann, two)) << "two bots do not fit the one place left";
    // One name against two scores and two characters: the single bot would fit, so only the
    // unequal lengths can refuse it.
    two.names.pop_back();
    EXPECT_FALSE(P::WriteBots(ann, two)) << "unequal lengths";
    P::BotArrays one = {{"Rex1"}, {{0, 0, 0}}, {3}};
    EXPECT_TRUE(P::WriteBots(ann, one));
    EXPECT_TRUE(P::WriteGameStartsIn(ann, 4.0));
    NetPlayerPtr local = f.peer(0).net().LocalPlayer();
    EXPECT_FALSE(P::WriteScore(*local, 3));
    // The kill count of 1 is valid but the -1 deaths is not, and the update is refused as a whole.
    // An absent count, as in the next call, is simply left out.
    EXPECT_FALSE(P::WriteCounts(*local, 1, -1, std::nullopt));
    EXPECT_TRUE(P::WriteCounts(*local, 1, std::nullopt, 2));
  });
  f.As(1, [&] { EXPECT_FALSE(P::WriteBots(bo, {{"Zed1"}, {{0, 0, 0}}, {0}})) << "Bo is not the master"; });
  // Everything after this reads Bo's copy of the room, because only the receiving side shows what
  // really went over the wire.
  f.harness.Step(5);
  EXPECT_EQ(bo.RoomProperties().at(P::kBotNames), Net::Value(std::vector<std::string>{"Rex1"}));
  EXPECT_EQ(bo.RoomProperties().at(P::kGameStartsIn), Net::Value(4.0));
  EXPECT_EQ(bo.RoomProperties().count(P::kGameStartTime), 0u);
  const Net::Player* annSeenByBo = bo.FindPlayer(ann.LocalActor());
  ASSERT_NE(annSeenByBo, nullptr);
  EXPECT_EQ(annSeenByBo->props.at(P::kKills), Net::Value(int32_t{1}));
  EXPECT_EQ(annSeenByBo->props.at(P::kOtherScore), Net::Value(int32_t{2}));
  // Both WriteCounts calls pass 1 kill, so the kills cannot tell them apart. Deaths still at 0
  // shows that the refused call did not get through.
  EXPECT_EQ(annSeenByBo->props.at(P::kDeaths), Net::Value(int32_t{0})) << "the refused update sent nothing";
}

}  // namespace
}  // namespace Orvane
