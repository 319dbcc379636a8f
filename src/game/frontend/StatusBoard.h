#pragma once
// The latest lines the client told the player, kept for the screen: a short list that drops its oldest line.
#include <cstddef>
#include <deque>
#include <string>

namespace Orvane {

class StatusBoard {
 public:
  static constexpr size_t kCapacity = 7;

  void Add(const std::string& line);
  const std::deque<std::string>& lines() const { return lines_; }
  /// Grows with every line, so a reader can tell that something changed.
  size_t version() const { return version_; }

 private:
  std::deque<std::string> lines_;
  size_t version_ = 0;
};

}  // namespace Orvane
