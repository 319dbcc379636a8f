#pragma once

namespace Base {

/// A source of time in seconds. Injected everywhere so tests run on simulated time.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since an arbitrary, fixed origin; never decreases.
  virtual double Now() const = 0;
};

}  // namespace Base
