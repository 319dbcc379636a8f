/*
 * Refills tokens for the time since the last refill, capped at the burst, then spends one.
 */
#include "net/server/TokenBucket.h"

#include <algorithm>

namespace Net {

bool TokenBucket::Take(double now) {
  if (now > last_) {
    tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
    last_ = now;
  }
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

}  // namespace Net
