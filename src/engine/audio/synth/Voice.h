#pragma once
// One voice of a sound, sample by sample: its oscillator or noise at the swept, stepped and wobbling pitch,
// shaped by its envelope, driven, then filtered.
#include <cstddef>
#include <optional>

#include "engine/audio/synth/BiquadFilter.h"
#include "engine/audio/synth/Envelope.h"
#include "engine/audio/synth/NoiseGenerator.h"
#include "engine/audio/synth/OnePoleFilter.h"
#include "engine/audio/synth/Oscillator.h"
#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

class Voice {
 public:
  /// `sustained` voices ignore their envelope and sound at full level for as long as they are read (loops);
  /// their sweeps then span `sustainedSeconds`.
  Voice(const VoiceParams& params, double sampleRate, bool sustained = false, double sustainedSeconds = 0.0);

  /// Samples the voice lasts: its envelope and a little more for the filter to settle.
  size_t length() const { return length_; }
  /// The next sample, at the voice's gain.
  double Next();

 private:
  double Frequency(double t) const;
  double Cutoff(double t) const;
  double Filter(double x, double t);
  double Amplitude(double t);

  VoiceParams p_;
  double sampleRate_;
  bool sustained_;
  double span_;  ///< seconds that sweeps given as 0 take
  Envelope envelope_;
  std::optional<Oscillator> oscillator_;
  std::optional<NoiseGenerator> noise_;
  std::optional<BiquadFilter> biquad_;
  std::optional<OnePoleFilter> onePole_;
  double modulatorPhase_ = 0.0;
  double hz_ = 0.0;  ///< pitch at the last control step
  bool exactEnvelope_ = true;
  double envelopeFrom_ = 0.0;  ///< envelope at the last control step and the next
  double envelopeTo_ = 0.0;
  size_t length_;
  size_t n_ = 0;
};

}  // namespace Engine::Synth
