#pragma once
// Renders a sound effect: its voices summed, then the echo and the reverb, the tail trimmed where it falls
// silent, any DC removed, and the whole normalised to the patch's level. A looping patch is made exactly its
// loop's length with the end crossfaded into the start. The same patch always gives the same samples.
#include <atomic>
#include <vector>

#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

class EffectRenderer {
 public:
  /// Longest effect made, reverb tail included (seconds).
  static constexpr double kMaxSeconds = 6.0;

  /// Mono samples at `sampleRate`, peak = patch.level (silence stays silent). Empty when `cancel` was set.
  static std::vector<double> Render(const SoundPatch& patch, double sampleRate = kSampleRate,
                                   const std::atomic<bool>* cancel = nullptr);
};

}  // namespace Engine::Synth
