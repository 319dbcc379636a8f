/*
 * Converts log levels to and from their lower-case names, and builds the stdout logger that prints
 * those names in front of each message.
 */
#include "net/Logger.h"

#include <cstdio>

namespace Net {

std::optional<LogLevel> ParseLogLevel(std::string_view text) {
  if (text == "debug") return LogLevel::Debug;
  if (text == "info") return LogLevel::Info;
  if (text == "warning" || text == "warn") return LogLevel::Warning;
  if (text == "error") return LogLevel::Error;
  if (text == "off") return LogLevel::Off;
  return std::nullopt;
}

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

Logger Logger::Stdout(LogLevel level) {
  return Logger(level, [](LogLevel l, std::string_view m) {
    // The views need not end in a null byte, so both are printed with an explicit length, which
    // `%.*s` takes as an int.
    std::printf("[%.*s] %.*s\n", static_cast<int>(LogLevelName(l).size()), LogLevelName(l).data(),
                static_cast<int>(m.size()), m.data());
    std::fflush(stdout);
  });
}

}  // namespace Net
