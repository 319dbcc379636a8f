#include "engine/audio/synth/Voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine::Synth {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Filters ring a little after the envelope closes; this much is kept so the voice does not end on a step.
constexpr double kFilterTailSeconds = 0.01;
// Pitch and cutoff move at this control rate (every 16 samples, 2.7 kHz): smooth enough to hear no steps,
// and the costly part of a voice (pow, exp2, the filter's coefficients) then runs for one sample in 16.
constexpr size_t kControlPeriod = 16;

double Sweep(double from, double to, double x, SweepCurve curve) {
  if (from == to) return from;
  x = std::clamp(x, 0.0, 1.0);
  if (curve == SweepCurve::Linear || from <= 0.0 || to <= 0.0) return from + (to - from) * x;
  return from * std::pow(to / from, x);
}
}  // namespace

Voice::Voice(const VoiceParams& params, double sampleRate, bool sustained, double sustainedSeconds)
    : p_(params),
      sampleRate_(sampleRate),
      sustained_(sustained),
      span_(sustained ? sustainedSeconds : params.envelope.length()),
      envelope_(params.envelope),
      length_(static_cast<size_t>(std::ceil((params.envelope.length() + kFilterTailSeconds) * sampleRate))) {
  if (p_.wave == Waveform::Noise) {
    noise_.emplace(p_.color, p_.seed, sampleRate);
  } else {
    oscillator_.emplace(p_.wave, p_.duty, sampleRate);
  }
  switch (p_.filter.type) {
    case FilterType::None:
      break;
    case FilterType::LowPass:
      biquad_.emplace(BiquadFilter::Kind::LowPass, sampleRate);
      break;
    case FilterType::HighPass:
      biquad_.emplace(BiquadFilter::Kind::HighPass, sampleRate);
      break;
    case FilterType::BandPass:
      biquad_.emplace(BiquadFilter::Kind::BandPass, sampleRate);
      break;
    case FilterType::OnePoleLowPass:
      onePole_.emplace(false, sampleRate);
      break;
    case FilterType::OnePoleHighPass:
      onePole_.emplace(true, sampleRate);
      break;
  }
}

double Voice::Frequency(double t) const {
  const double sweepTime = p_.sweep > 0.0 ? p_.sweep : span_;
  double hz = Sweep(p_.frequency, p_.frequencyEnd, sweepTime > 0.0 ? t / sweepTime : 1.0, p_.curve);
  if (!p_.arpeggio.empty()) {
    const auto step = static_cast<size_t>(t / p_.arpeggioStep) % p_.arpeggio.size();
    hz *= std::exp2(p_.arpeggio[step] / 12.0);
  }
  if (p_.vibrato.depth != 0.0) hz *= std::exp2(p_.vibrato.depth * std::sin(kTwoPi * p_.vibrato.rate * t) / 12.0);
  return hz;
}

double Voice::Cutoff(double t) const {
  const double time = p_.filter.time > 0.0 ? p_.filter.time : span_;
  return Sweep(p_.filter.cutoff, p_.filter.cutoffEnd, time > 0.0 ? t / time : 1.0, SweepCurve::Exponential);
}

double Voice::Filter(double x, double t) {
  if (n_ % kControlPeriod == 0) {
    if (biquad_) biquad_->Set(Cutoff(t), p_.filter.q);
    if (onePole_) onePole_->Set(Cutoff(t));
  }
  if (biquad_) return biquad_->Process(x);
  if (onePole_) return onePole_->Process(x);
  return x;
}

double Voice::Amplitude(double t) {
  if (sustained_) return 1.0;
  const size_t phase = n_ % kControlPeriod;
  if (phase == 0) {
    // The attack and the turn into the decay are followed sample by sample; the smooth rest is interpolated
    // between control steps, which spares a pow per sample.
    const double period = static_cast<double>(kControlPeriod) / sampleRate_;
    exactEnvelope_ = t < p_.envelope.attack + period;
    if (!exactEnvelope_) {
      envelopeFrom_ = envelope_.At(t);
      envelopeTo_ = envelope_.At(t + period);
    }
  }
  if (exactEnvelope_) return envelope_.At(t);
  return envelopeFrom_ + (envelopeTo_ - envelopeFrom_) * static_cast<double>(phase) / kControlPeriod;
}

double Voice::Next() {
  const double t = static_cast<double>(n_) / sampleRate_;
  if (n_ % kControlPeriod == 0) hz_ = Frequency(t);
  const double hz = hz_;
  double s = 0.0;
  if (noise_) {
    s = noise_->Next(hz);
  } else {
    double offset = 0.0;
    if (p_.fm.ratio > 0.0) {
      const double x = span_ > 0.0 ? std::min(t / span_, 1.0) : 1.0;
      const double index = p_.fm.index + (p_.fm.indexEnd - p_.fm.index) * x;
      offset = index * std::sin(kTwoPi * modulatorPhase_) / kTwoPi;
      modulatorPhase_ += hz * p_.fm.ratio / sampleRate_;
      modulatorPhase_ -= std::floor(modulatorPhase_);
    }
    s = oscillator_->Next(hz, offset);
  }
  double amplitude = Amplitude(t);
  if (p_.tremolo.depth > 0.0) {
    amplitude *= 1.0 - p_.tremolo.depth * (0.5 - 0.5 * std::cos(kTwoPi * p_.tremolo.rate * t));
  }
  s *= amplitude;
  if (p_.drive > 0.0) {
    const double g = 1.0 + 19.0 * p_.drive;
    s = std::tanh(g * s) / std::tanh(g);
  }
  s = Filter(s, t);
  ++n_;
  return s * p_.gain;
}

}  // namespace Engine::Synth
