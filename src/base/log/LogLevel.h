#pragma once
// Severity of a log line, in increasing order; Off is only a threshold ("write nothing").
#include <optional>
#include <string_view>

namespace Base {

enum class LogLevel { Debug, Info, Warning, Error, Off };

/// "debug", "info", "warning", "error" or "off".
std::string_view LogLevelName(LogLevel level);
/// Parses a level's name (and "warn" for warning); nullopt for anything else.
std::optional<LogLevel> ParseLogLevel(std::string_view text);

}  // namespace Base
