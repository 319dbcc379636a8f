/*
 * Checks how matchmaking settings are read from JSON, both from the shipped data file through Load
 * and from inline text through Parse. Both calls return a result that tests false on failure, with
 * the reason left in the caller's error string. The tests cover the shipped tuning, the defaults
 * behind absent fields and the refusal of faulty data.
 */
#include <gtest/gtest.h>

#include "game/matchmaking/ConnectorSettings.h"

namespace Orvane {
namespace {

TEST(ConnectorSettingsTest, TheShippedMenuDataHoldsTheQuickMatchTuning) {
  std::string error;
  const auto settings = ConnectorSettings::Load(ConnectorSettings::DefaultFile(), error);
  // Stops here when loading failed, since the checks below dereference the result.
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->gameVersion, "0.1");
  EXPECT_EQ(settings->gameSceneName, "Game");
  EXPECT_EQ(settings->requiredPlayers, 6);
  EXPECT_TRUE(settings->createBots);
  EXPECT_FLOAT_EQ(settings->startCreatingBotsAfter, 3.0f);
  EXPECT_FLOAT_EQ(settings->minBotCreationTime, 1.0f);
  EXPECT_FLOAT_EQ(settings->maxBotCreationTime, 3.0f);
  // Only a lower bound, so prefixes can be added to the data without touching this test.
  EXPECT_GE(settings->botPrefixes.size(), 3u);
  // Searchers filter on the stored "Map", which is only ever 0: rooms on any other map would never be found.
  EXPECT_EQ(settings->maps.size(), 1u);
}

TEST(ConnectorSettingsTest, MissingFieldsKeepTheirDefaults) {
  std::string error;
  // The scene name and bot prefixes are given because Parse refuses data that lacks either.
  const auto settings = ConnectorSettings::Parse(
      R"({"gameSceneName": "Arena", "maps": ["A"], "botPrefixes": ["Bot"], "requiredPlayers": 2})", error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->requiredPlayers, 2);
  // Absent from the JSON above, so this value can only come from the default.
  EXPECT_EQ(settings->gameVersion, "0.1");
  EXPECT_EQ(settings->gameSceneName, "Arena");
  EXPECT_TRUE(settings->createBots);
  EXPECT_EQ(settings->maps, std::vector<std::string>{"A"});
}

TEST(ConnectorSettingsTest, FaultyDataIsRefusedWithTheReason) {
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"([1])", "expected an object"},
      {R"({"gameSceneName": "G", "maps": ["A"], "botPrefixes": ["B"], "requiredPlayers": "6"})",
       "\"requiredPlayers\" has the wrong type"},
      {R"({"gameSceneName": "G", "maps": ["A"], "botPrefixes": ["B"], "requiredPlayers": 0})", "1 to 255"},
      {R"({"gameSceneName": "G", "maps": ["A"], "botPrefixes": ["B"], "requiredPlayers": 256})", "1 to 255"},
      {R"({"gameSceneName": "G", "maps": ["A"], "botPrefixes": ["B"], "minBotCreationTime": 4})", "minBotCreationTime"},
      {R"({"gameSceneName": "G", "maps": ["A"], "botPrefixes": ["B"], "startCreatingBotsAfter": -1})", "non-negative"},
      {R"({"gameSceneName": "G", "maps": [], "botPrefixes": ["B"]})", "must not be empty"},
      {R"({"gameSceneName": "G", "maps": ["A"]})", "must not be empty"},
      // A full room would be closed for a load that cannot happen.
      {R"({"maps": ["A"], "botPrefixes": ["B"]})", "\"gameSceneName\" must name the match scene"},
      {R"({"gameSceneName": "", "maps": ["A"], "botPrefixes": ["B"]})", "\"gameSceneName\" must name the match scene"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Fresh for each row, so a reason left by an earlier row cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(ConnectorSettings::Parse(c.json, error));
    // The reason is matched as a substring: 0 and 256, just outside the range, both need only
    // mention "1 to 255".
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace Orvane
