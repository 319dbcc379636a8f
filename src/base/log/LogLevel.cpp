/*
 * Maps levels to names and back; parsing compares against LogLevelName, so both directions share
 * one spelling.
 */
#include "base/log/LogLevel.h"

namespace Base {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  return "?";
}

std::optional<LogLevel> ParseLogLevel(std::string_view text) {
  // Matching is exact: "warn" and "warning" both give Warning, but "WARN" gives nullopt.
  if (text == "warn") return LogLevel::Warning;
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
    if (text == LogLevelName(level)) return level;
  }
  return std::nullopt;
}

}  // namespace Base
