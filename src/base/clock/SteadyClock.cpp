/*
 * Counts seconds as the difference between the current steady_clock reading and the one taken at
 * construction.
 */
#include "base/clock/SteadyClock.h"

namespace Base {

SteadyClock::SteadyClock() : origin_(std::chrono::steady_clock::now()) {}

double SteadyClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

}  // namespace Base
