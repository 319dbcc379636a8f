/*
 * Reads the waveform at the current phase, then advances the phase by the pitch, so a sweep
 * changes speed without a jump. The phase offset shifts only the reading and never builds up in
 * the stored phase.
 */
#include "engine/audio/synth/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine::Synth {

namespace {

// The correction that turns a hard step at phase 0 into a band-limited one, for a phase advance of dt per sample.
double PolyBlep(double t, double dt) {
  // Just after the step the correction starts at -1 and fades to 0 within one sample's advance;
  // just before it, it rises from 0 to 1.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Wrap(double cycles) { return cycles - std::floor(cycles); }

}  // namespace

Oscillator::Oscillator(Waveform wave, double duty, double sampleRate)
    : wave_(wave), duty_(std::clamp(duty, 0.01, 0.99)), sampleRate_(sampleRate) {}

double Oscillator::Next(double hz, double phaseOffset) {
  const double dt = std::clamp(hz / sampleRate_, 0.0, 0.5);
  const double t = phaseOffset == 0.0 ? phase_ : Wrap(phase_ + phaseOffset);
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  switch (wave_) {
    case Waveform::Sine:
      return std::sin(2.0 * std::numbers::pi * t);
    case Waveform::Square: {
      const double naive = t < duty_ ? 1.0 : -1.0;
      // Moves the falling edge to phase 0, where PolyBlep expects a step: with a duty of 0.25, t =
      // 0.25 gives 1.0, which wraps to 0.
      const double fall = t + 1.0 - duty_;
      return naive + PolyBlep(t, dt) - PolyBlep(fall >= 1.0 ? fall - 1.0 : fall, dt);
    }
    case Waveform::Saw:
      return 2.0 * t - 1.0 - PolyBlep(t, dt);
    case Waveform::Triangle:
      return 4.0 * std::abs(t - 0.5) - 1.0;
    case Waveform::Noise:
      break;
  }
  return 0.0;
}

}  // namespace Engine::Synth
