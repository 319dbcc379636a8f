/*
 * Computes one channel of reverberation a sample at a time. The delay lines and comb stores carry
 * over between calls to Process, so samples must arrive in order and each channel needs its own
 * instance.
 */
#include "engine/audio/synth/Reverb.h"

#include <algorithm>
#include <cmath>

namespace Engine::Synth {

namespace {
// Mutually prime delays in samples at 44.1 kHz, so the echoes of the combs do not pile up on each other.
constexpr int kCombLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassLengths[] = {556, 441, 341, 225};
constexpr double kAverageComb = 1378.0;
constexpr double kInputGain = 0.015;
constexpr double kWetGain = 3.0;
constexpr double kAllpassFeedback = 0.5;

// Runs from 0.7 to 0.98, below 1 so that the combs die away; a size of 0.5 gives 0.84.
double Feedback(const ReverbParams& p) { return 0.7 + 0.28 * std::clamp(p.size, 0.0, 1.0); }

size_t Scaled(int samples, double sampleRate, int spread) {
  return static_cast<size_t>(std::lround((samples + spread) * sampleRate / 44100.0));
}
}  // namespace

Reverb::Reverb(const ReverbParams& params, double sampleRate, int spread)
    : feedback_(Feedback(params)), damping_(std::clamp(params.damping, 0.0, 1.0) * 0.4) {
  for (int length : kCombLengths) combs_.push_back({DelayLine(Scaled(length, sampleRate, spread))});
  for (int length : kAllpassLengths) allpasses_.emplace_back(Scaled(length, sampleRate, spread));
}

double Reverb::Process(double x) {
  const double in = x * kInputGain;
  double out = 0.0;
  for (Comb& comb : combs_) {
    const double y = comb.line.Read();
    // A one-pole low pass inside the loop, so highs fade faster with every trip round the comb.
    comb.store = y * (1.0 - damping_) + comb.store * damping_;
    comb.line.Write(in + comb.store * feedback_);
    out += y;
  }
  for (DelayLine& allpass : allpasses_) {
    const double delayed = allpass.Read();
    allpass.Write(out + delayed * kAllpassFeedback);
    out = delayed - out;
  }
  return out * kWetGain;
}

double Reverb::TailSeconds(const ReverbParams& params) {
  if (params.mix <= 0.0) return 0.0;
  // Counts the trips round an average comb until the level is 0.001: at feedback 0.84 about 39.6
  // trips of 31 ms, or 1.24 s.
  return kAverageComb / 44100.0 * std::log(0.001) / std::log(Feedback(params));
}

}  // namespace Engine::Synth
