#pragma once
// Seeded noise: the same seed gives the same samples on every run (PCG32), white, pink or brown, optionally
// held for a period at a rate (a grainy noise that can be swept like a pitch).
#include <cstdint>

#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

class NoiseGenerator {
 public:
  NoiseGenerator(NoiseColor color, uint32_t seed, double sampleRate);

  /// The next sample, about -1..1. `holdHz` > 0 draws a new value only `holdHz` times a second.
  double Next(double holdHz = 0.0);

 private:
  /// Uniform in [-1, 1).
  double White();
  double Colored();

  NoiseColor color_;
  double sampleRate_;
  uint64_t state_;
  double held_ = 0.0;
  double holdPhase_ = 1.0;  ///< draws on the first sample
  double pink_[7] = {};
  double brown_ = 0.0;
};

}  // namespace Engine::Synth
