/*
 * Tracks the slow part of the input in one state value and returns either that or what remains of
 * the input.
 */
#include "engine/audio/synth/OnePoleFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine::Synth {

void OnePoleFilter::Set(double hz) {
  const double f = std::clamp(hz, 1.0, sampleRate_ * 0.45);
  a_ = 1.0 - std::exp(-2.0 * std::numbers::pi * f / sampleRate_);
}

double OnePoleFilter::Process(double x) {
  low_ += a_ * (x - low_);
  return highPass_ ? x - low_ : low_;
}

}  // namespace Engine::Synth
