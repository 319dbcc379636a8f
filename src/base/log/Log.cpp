/*
 * Sends each entry to the console and to the registered sinks; the mutex guards the sink list and
 * its id counter, and is released before any output.
 */
#include "base/log/Log.h"

#include "base/log/OneLine.h"

namespace Base {

Log& Log::Silent() {
  static Log silent(LogLevel::Off);
  return silent;
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sinks_.emplace_back(nextSinkId_, std::move(sink));
  return nextSinkId_++;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

void Log::Write(LogLevel level, const std::string& text) {
  if (level == LogLevel::Off) return;
  // Entries quote names and messages from elsewhere; one entry stays one line.
  const std::string message = OneLine(text);
  // Calling sinks from a copy lets one add or remove sinks without deadlocking on the mutex. A
  // sink removed after the copy can still receive this entry.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : sinks_) sinks.push_back(entry.second);
  }
  if (level >= consoleLevel_) {
    const std::string_view name = LogLevelName(level);
    std::fprintf(console_, "%s[%.*s] %s\n", prefix_.c_str(), static_cast<int>(name.size()), name.data(),
                 message.c_str());
    std::fflush(console_);
  }
  for (const auto& sink : sinks) sink(level, message);
}

}  // namespace Base
