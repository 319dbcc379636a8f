#pragma once

#include "base/clock/Clock.h"

namespace Base {

/// A clock that moves only when told to: the simulated time of loopback tests and harnesses.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0.0) : now_(start) {}
  double Now() const override { return now_; }
  /// Moves the clock forward by `seconds` (negative values are ignored: time never runs back).
  void Advance(double seconds) {
    if (seconds > 0.0) now_ += seconds;
  }
  /// Sets the clock to `seconds` if that is not earlier than now.
  void Set(double seconds) {
    if (seconds > now_) now_ = seconds;
  }

 private:
  double now_;
};

}  // namespace Base
