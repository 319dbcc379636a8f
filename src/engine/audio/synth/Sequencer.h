#pragma once
// Renders a music loop to interleaved stereo. The loop is seamless: notes that ring past the end are wrapped
// onto its start, and the echo and reverb first run over the loop's end, so that the pass that is kept starts
// with the end's tails already in them, as it will each time the loop repeats.
#include <atomic>
#include <vector>

#include "engine/audio/synth/MusicTrack.h"

namespace Engine::Synth {

class Sequencer {
 public:
  /// Samples per step (fractional; notes start on whole samples).
  static double StepSamples(const MusicTrack& track, double sampleRate);
  /// Steps of the whole song.
  static int SongSteps(const MusicTrack& track);
  /// Left and right samples interleaved, one loop long, peak = track.level. Empty when `cancel` was set.
  static std::vector<double> Render(const MusicTrack& track, double sampleRate = kSampleRate,
                                    const std::atomic<bool>* cancel = nullptr);
};

}  // namespace Engine::Synth
