#include "net/server/StrikeWindow.h"

namespace Net {

bool StrikeWindow::Strike(double now) {
  if (times_.size() < limit_) {
    times_.push_back(now);
    return true;
  }
  if (limit_ == 0) return false;
  // The oldest of the last `limit_` strikes: within the window, this one makes one more than allowed.
  if (now - times_[next_] < window_) return false;
  times_[next_] = now;
  next_ = (next_ + 1) % limit_;
  return true;
}

}  // namespace Net
