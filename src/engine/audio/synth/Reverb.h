#pragma once
// A small room or hall: eight damped feedback combs in parallel, then four allpasses in series (the Schroeder
// and Moorer design that Freeverb made common). Returns only the reverberation; the caller mixes it in.
#include <vector>

#include "engine/audio/synth/DelayLine.h"
#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

class Reverb {
 public:
  /// `spread` lengthens every delay by that many samples: two reverbs with different spreads make a stereo pair.
  Reverb(const ReverbParams& params, double sampleRate, int spread = 0);

  double Process(double x);
  /// Seconds until the reverberation has faded below -60 dB (0 without one).
  static double TailSeconds(const ReverbParams& params);

 private:
  struct Comb {
    DelayLine line;
    double store = 0.0;
  };
  double feedback_;
  double damping_;
  std::vector<Comb> combs_;
  std::vector<DelayLine> allpasses_;
};

}  // namespace Engine::Synth
