#pragma once
// Leveled diagnostic log with pluggable sinks; tests capture lines through LogCapture.
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Debug, Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);
/// Parses "debug", "info", "warning" or "error"; false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  Log();

  /// Sets the lowest level written to standard error (the default sink).
  void SetConsoleLevel(LogLevel level) { consoleLevel_ = level; }
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  /// Returns an id for RemoveSink.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  void Write(LogLevel level, const std::string& message);

  template <class... A>
  void Info(const A&... parts) { Write(LogLevel::Info, Join(parts...)); }
  template <class... A>
  void Warning(const A&... parts) { Write(LogLevel::Warning, Join(parts...)); }
  template <class... A>
  void Error(const A&... parts) { Write(LogLevel::Error, Join(parts...)); }
  template <class... A>
  void Debug(const A&... parts) { Write(LogLevel::Debug, Join(parts...)); }

  /// The log of the current application, or the process log when none is current.
  static Log& Current();

  template <class... A>
  static std::string Join(const A&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextSinkId_ = 1;
  LogLevel consoleLevel_ = LogLevel::Info;
  std::string prefix_;
};

/// Records every line written to a log while it lives.
class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  Log& log_;
  int sinkId_;
  std::vector<std::string> lines_;
};

}  // namespace Engine
