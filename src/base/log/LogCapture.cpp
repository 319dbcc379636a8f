/*
 * Registers a sink that appends each message to lines_ and removes it on destruction, so the log
 * must outlive the capture.
 */
#include "base/log/LogCapture.h"

namespace Base {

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

}  // namespace Base
