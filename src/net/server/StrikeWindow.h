#pragma once

#include <cstddef>
#include <vector>

namespace Net {

/// Counts strikes over a sliding window: more than `limit` strikes within `window` seconds is too many.
/// Exact, not a rate: it keeps the times of the last `limit` strikes (nothing until the first one).
class StrikeWindow {
 public:
  StrikeWindow(size_t limit, double window) : limit_(limit), window_(window) {}
  /// Counts a strike at `now`; false when it is the one too many.
  bool Strike(double now);

 private:
  size_t limit_;
  double window_;
  std::vector<double> times_;  ///< ring of the last `limit_` strikes
  size_t next_ = 0;            ///< where the oldest is, once the ring is full
};

}  // namespace Net
