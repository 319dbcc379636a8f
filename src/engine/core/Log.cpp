/*
 * Sends each message to standard error, if its level reaches the console level, and to the
 * registered sinks whatever the level. Sinks are stored with ids under a mutex, and Write calls
 * copies of them once it has released it. LogCapture builds on this by holding a sink for as long
 * as it lives.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Application.h"

namespace Engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

bool ParseLogLevel(std::string_view text, LogLevel& out) {
  // Matching against LogLevelName keeps parsing and printing in step; case counts, and `out` is
  // left untouched on failure.
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (text == LogLevelName(level)) {
      out = level;
      return true;
    }
  }
  return false;
}

Log::Log() = default;

int Log::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sinks_.emplace_back(nextSinkId_, std::move(sink));
  return nextSinkId_++;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

void Log::Write(LogLevel level, const std::string& message) {
  std::vector<Sink> sinks;
  {
    // Copying under the lock lets a sink call AddSink, RemoveSink or Write itself without
    // deadlocking on the non-recursive mutex.
    std::lock_guard lock(mutex_);
    for (const auto& [id, sink] : sinks_) sinks.push_back(sink);
  }
  if (level >= consoleLevel_) {
    std::fprintf(stderr, "%s[%s] %s\n", prefix_.c_str(), std::string(LogLevelName(level)).c_str(), message.c_str());
  }
  for (const auto& sink : sinks) sink(level, message);
}

Log& Log::Current() {
  if (Application* app = Application::CurrentOrNull()) return app->log();
  static Log processLog;
  return processLog;
}

LogCapture::LogCapture(Log& log) : log_(log) {
  sinkId_ = log_.AddSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { log_.RemoveSink(sinkId_); }

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& line : lines_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace Engine
