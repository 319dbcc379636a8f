#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Net {

enum class LogLevel { Debug, Info, Warning, Error, Off };

/// Parses "debug", "info", "warning"/"warn", "error", "off".
std::optional<LogLevel> ParseLogLevel(std::string_view text);
std::string_view LogLevelName(LogLevel level);

/// A level filter in front of a sink. The default sink writes nothing; tests install one that captures.
class Logger {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  Logger() = default;
  Logger(LogLevel level, Sink sink) : level_(level), sink_(std::move(sink)) {}

  /// A logger that writes "[level] message" lines to stdout (flushed per line).
  static Logger Stdout(LogLevel level);

  bool Enabled(LogLevel level) const { return sink_ && level >= level_ && level != LogLevel::Off; }
  void Write(LogLevel level, std::string_view message) const {
    if (Enabled(level)) sink_(level, message);
  }
  void Debug(std::string_view m) const { Write(LogLevel::Debug, m); }
  void Info(std::string_view m) const { Write(LogLevel::Info, m); }
  void Warn(std::string_view m) const { Write(LogLevel::Warning, m); }
  void Error(std::string_view m) const { Write(LogLevel::Error, m); }

 private:
  LogLevel level_ = LogLevel::Off;
  Sink sink_;
};

}  // namespace Net
