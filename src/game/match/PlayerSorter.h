#pragma once
// Orders participants by ascending deaths; kills and other score play no part. A comparison of two different
// death counts clears the match's draw flag, so a sort leaves it set only when every death count is equal.
#include "game/session/NetPlayer.h"

namespace Orvane {

class PlayerSorter {
 public:
  /// 0 for equal deaths, else -1 when a has fewer deaths and 1 when it has more.
  int Compare(const NetPlayer& a, const NetPlayer& b) const;
  /// Strict ordering for std::sort.
  bool operator()(const NetPlayerPtr& a, const NetPlayerPtr& b) const { return Compare(*a, *b) < 0; }
};

}  // namespace Orvane
