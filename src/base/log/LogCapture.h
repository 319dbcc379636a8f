#pragma once
// Records every line written to a log while it lives, for tests that check what was logged.
#include <string>
#include <string_view>
#include <vector>

#include "base/log/Log.h"

namespace Base {

class LogCapture {
 public:
  explicit LogCapture(Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// The messages in the order written, without level or prefix.
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  Log& log_;
  int sinkId_;
  std::vector<std::string> lines_;
};

}  // namespace Base
