#include "engine/audio/synth/NoiseGenerator.h"

#include <algorithm>

namespace Engine::Synth {

NoiseGenerator::NoiseGenerator(NoiseColor color, uint32_t seed, double sampleRate)
    : color_(color),
      sampleRate_(sampleRate),
      state_(0x853c49e6748fea9bULL ^ (uint64_t{seed} * 0x9e3779b97f4a7c15ULL)) {}

double NoiseGenerator::White() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask keeps the left shift within 0 to 31; with rot at 0 it would otherwise be 32, which is
  // undefined.
  const uint32_t bits = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  return static_cast<double>(bits) / 2147483648.0 - 1.0;
}

double NoiseGenerator::Colored() {
  const double white = White();
  switch (color_) {
    case NoiseColor::White:
      return white;
    case NoiseColor::Pink: {
      // Paul Kellet's economy filter bank: -3 dB per octave within half a dB over the audible band.
      pink_[0] = 0.99886 * pink_[0] + white * 0.0555179;
      pink_[1] = 0.99332 * pink_[1] + white * 0.0750759;
      pink_[2] = 0.96900 * pink_[2] + white * 0.1538520;
      pink_[3] = 0.86650 * pink_[3] + white * 0.3104856;
      pink_[4] = 0.55000 * pink_[4] + white * 0.5329522;
      pink_[5] = -0.7616 * pink_[5] - white * 0.0168980;
      const double pink = pink_[0] + pink_[1] + pink_[2] + pink_[3] + pink_[4] + pink_[5] + pink_[6] + white * 0.5362;
      // Set after the sum, so this term adds the previous sample's white noise.
      pink_[6] = white * 0.115926;
      return pink * 0.11;
    }
    case NoiseColor::Brown:
      // A leaky integrator: -6 dB per octave, kept from wandering off.
      brown_ = std::clamp(0.997 * brown_ + 0.06 * white, -1.0, 1.0);
      return brown_ * 2.5;
  }
  return white;
}

double NoiseGenerator::Next(double holdHz) {
  if (holdHz <= 0.0) return Colored();
  holdPhase_ += holdHz / sampleRate_;
  if (holdPhase_ >= 1.0) {
    // Drops whole cycles and keeps the fraction, so the average rate stays true. At 12000 Hz and a
    // 48000 Hz sample rate the phase grows by 0.25 and every fourth call draws.
    holdPhase_ -= static_cast<double>(static_cast<int64_t>(holdPhase_));
    held_ = Colored();
  }
  return held_;
}

}  // namespace Engine::Synth
