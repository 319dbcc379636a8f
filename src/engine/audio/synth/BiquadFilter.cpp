/*
 * Turns a cutoff and a Q into five normalised coefficients, then runs samples through them with
 * two state values that Set leaves alone. Until the first Set, the coefficients pass the input
 * through unchanged.
 */
#include "engine/audio/synth/BiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine::Synth {

void BiquadFilter::Set(double hz, double q) {
  const double f = std::clamp(hz, 10.0, sampleRate_ * 0.45);
  const double w = 2.0 * std::numbers::pi * f / sampleRate_;
  const double cosw = std::cos(w);
  const double alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
  const double a0 = 1.0 + alpha;
  double b0 = 0.0, b1 = 0.0, b2 = 0.0;
  switch (kind_) {
    case Kind::LowPass:
      b0 = (1.0 - cosw) / 2.0;
      b1 = 1.0 - cosw;
      b2 = b0;
      break;
    case Kind::HighPass:
      b0 = (1.0 + cosw) / 2.0;
      b1 = -(1.0 + cosw);
      b2 = b0;
      break;
    case Kind::BandPass:  // 0 dB at the centre
      b0 = alpha;
      b1 = 0.0;
      b2 = -alpha;
      break;
  }
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = -2.0 * cosw / a0;
  a2_ = (1.0 - alpha) / a0;
}

double BiquadFilter::Process(double x) {
  const double y = b0_ * x + z1_;
  // z1_ takes in the previous sample's z2_, so it must be updated before z2_ is overwritten.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return y;
}

}  // namespace Engine::Synth
