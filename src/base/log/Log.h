#pragma once
// Leveled diagnostic log: lines at or above the console threshold go to a console stream, every line goes to
// the sinks (tests capture through LogCapture). Safe to write from several threads.
#include <cstdio>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/log/LogLevel.h"

namespace Base {

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  /// Writes `consoleLevel` and above to standard error.
  explicit Log(LogLevel consoleLevel = LogLevel::Info) : consoleLevel_(consoleLevel) {}
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  /// A log that writes nowhere, for parts that are given none. Never add sinks to it.
  static Log& Silent();

  /// Sets the lowest level written to the console stream; Off silences it.
  void SetConsoleLevel(LogLevel level) { consoleLevel_ = level; }
  /// Standard error unless changed; each line is flushed as it is written.
  void SetConsoleStream(std::FILE* stream) { console_ = stream; }
  /// Put in front of every console line.
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  /// Returns an id for RemoveSink.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  /// A line at Off is written nowhere. Control characters in `text` are escaped (OneLine): an entry is one line.
  void Write(LogLevel level, const std::string& text);

  template <class... A>
  void Debug(const A&... parts) { Write(LogLevel::Debug, Join(parts...)); }
  template <class... A>
  void Info(const A&... parts) { Write(LogLevel::Info, Join(parts...)); }
  template <class... A>
  void Warning(const A&... parts) { Write(LogLevel::Warning, Join(parts...)); }
  template <class... A>
  void Error(const A&... parts) { Write(LogLevel::Error, Join(parts...)); }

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
  std::FILE* console_ = stderr;
  std::string prefix_;
};

}  // namespace Base
