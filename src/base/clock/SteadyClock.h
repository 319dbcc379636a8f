#pragma once

#include <chrono>

#include "base/clock/Clock.h"

namespace Base {

/// Wall time from the monotonic system clock, counted from the clock's construction.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  double Now() const override;

 private:
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace Base
