/*
 * Keeps the last eight time exchanges in a ring and reads the server's clock through the fastest
 * one.
 */
#include "net/client/ClockSync.h"

#include <algorithm>

namespace Net {

void ClockSync::Reset() {
  count_ = 0;
  next_ = 0;
  lastReading_ = 0;
}

void ClockSync::AddSample(double sent, double serverTime, double received) {
  const double roundTrip = std::max(0.0, received - sent);
  // Sent 10.0, received 10.2, server 50.0: round trip 0.2, offset 50.0 + 0.1 - 10.2 = 39.9.
  samples_[next_] = Sample{roundTrip, serverTime + roundTrip / 2 - received};
  next_ = (next_ + 1) % kWindow;
  count_ = std::min(count_ + 1, kWindow);
}

const ClockSync::Sample* ClockSync::Best() const {
  if (count_ == 0) return nullptr;
  return &*std::min_element(samples_.begin(), samples_.begin() + count_,
                            [](const Sample& a, const Sample& b) { return a.roundTrip < b.roundTrip; });
}

double ClockSync::ServerTime(double localNow) const {
  const Sample* best = Best();
  if (!best) return 0;
  // A new best sample may lower the offset; the reading then stands still until the estimate
  // passes it.
  lastReading_ = std::max(lastReading_, localNow + best->offset);
  return lastReading_;
}

double ClockSync::RoundTrip() const {
  const Sample* best = Best();
  return best ? best->roundTrip : 0;
}

}  // namespace Net
