#pragma once
// Repeats of a sound, each quieter and darker than the one before.
#include "engine/audio/synth/DelayLine.h"
#include "engine/audio/synth/OnePoleFilter.h"
#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

class Echo {
 public:
  Echo(const EchoParams& params, double sampleRate);

  /// The input with the repeats added.
  double Process(double x);
  /// Seconds until the repeats have faded below -60 dB (0 without an echo).
  static double TailSeconds(const EchoParams& params);

 private:
  EchoParams p_;
  DelayLine line_;
  OnePoleFilter darken_;
};

}  // namespace Engine::Synth
