#pragma once
// A periodic waveform read by a phase accumulator. Square and saw have their jumps smoothed (polyBLEP), so high
// and swept notes do not fold back into harsh aliases.
#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

class Oscillator {
 public:
  /// `wave` must not be Noise (NoiseGenerator makes that).
  Oscillator(Waveform wave, double duty, double sampleRate);

  /// The next sample (-1..1) at `hz`, with the phase pushed by `phaseOffset` cycles (frequency modulation).
  double Next(double hz, double phaseOffset = 0.0);

 private:
  Waveform wave_;
  double duty_;
  double sampleRate_;
  double phase_ = 0.0;  ///< cycles, in [0, 1)
};

}  // namespace Engine::Synth
