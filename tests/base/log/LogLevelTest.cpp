/*
 * Checks the conversion between log levels and their names in both directions.
 */
#include <gtest/gtest.h>

#include "base/log/LogLevel.h"

namespace Base {
namespace {

TEST(LogLevelTest, ParsesEveryNameAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<LogLevel> expected;
  };
  // Matching is exact: a capital letter, a trailing space or an empty text gives nullopt. "warn"
  // is a second spelling of Warning, which the round trip below does not cover.
  const Case cases[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info},   {"warning", LogLevel::Warning},
      {"warn", LogLevel::Warning}, {"error", LogLevel::Error}, {"off", LogLevel::Off},
      {"", std::nullopt},          {"Info", std::nullopt},     {"verbose", std::nullopt},
      {"info ", std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the failing text in the test output.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLogLevel(c.text), c.expected);
  }
}

TEST(LogLevelTest, NamesParseBackToTheirLevel) {
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
    EXPECT_EQ(ParseLogLevel(LogLevelName(level)), level) << LogLevelName(level);
  }
}

}  // namespace
}  // namespace Base
