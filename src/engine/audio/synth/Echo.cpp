/*
 * Feeds a delay line with the input plus its own filtered and scaled output, so the loop itself
 * makes the repeats.
 */
#include "engine/audio/synth/Echo.h"

#include <algorithm>
#include <cmath>

namespace Engine::Synth {

namespace {
// Repeats lose their highs from 12 kHz (damping 0) down to 1.5 kHz (damping 1).
double DampingCutoff(double damping) { return 12000.0 * std::pow(0.125, std::clamp(damping, 0.0, 1.0)); }
}  // namespace

Echo::Echo(const EchoParams& params, double sampleRate)
    : p_(params),
      line_(static_cast<size_t>(std::lround(std::max(params.time, 0.0) * sampleRate))),
      darken_(false, sampleRate) {
  darken_.Set(DampingCutoff(params.damping));
}

double Echo::Process(double x) {
  if (p_.time <= 0.0 || p_.mix <= 0.0) return x;
  const double repeat = line_.Read();
  // Read has to come before this, as Write replaces the very slot that was read.
  line_.Write(x + darken_.Process(repeat) * p_.feedback);
  return x + p_.mix * repeat;
}

double Echo::TailSeconds(const EchoParams& params) {
  if (params.time <= 0.0 || params.mix <= 0.0) return 0.0;
  const double feedback = std::clamp(params.feedback, 0.0, 0.95);
  if (feedback <= 0.0) return params.time;
  // Counts passes until feedback^n reaches 0.001: at 0.5 the ratio is 9.97, so 10 passes, or 3 s
  // for a time of 0.3 s.
  return params.time * std::ceil(std::log(0.001) / std::log(feedback));
}

}  // namespace Engine::Synth
