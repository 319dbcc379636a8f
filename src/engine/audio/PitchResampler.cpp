/*
 * Turns a pitch into a cacheable bucket number, and makes pitched copies of samples by stepping
 * through the input at that speed and blending neighbouring frames.
 */
#include "engine/audio/PitchResampler.h"

#include <algorithm>
#include <cmath>

namespace Engine {

int PitchResampler::Bucket(float pitch) {
  // A NaN or infinite pitch counts as 1, since rounding NaN gives no usable index.
  const float clamped = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, kMin, kMax);
  // Pitch 1.02 is 20.4 steps and lands in bucket 20, the same as 1.0.
  return static_cast<int>(std::lround(clamped / kStep));
}

std::vector<int16_t> PitchResampler::Resample(std::span<const int16_t> samples, int channels, float pitch) {
  if (channels <= 0 || pitch <= 0.0f) return {};
  const size_t inFrames = samples.size() / static_cast<size_t>(channels);
  if (inFrames == 0) return {};
  // Keeps the last position inside the input: 5 frames at pitch 2 give 3, read from 0, 2 and 4.
  const size_t outFrames = static_cast<size_t>(std::floor(static_cast<double>(inFrames - 1) / pitch)) + 1;
  std::vector<int16_t> out(outFrames * static_cast<size_t>(channels));
  for (size_t j = 0; j < outFrames; ++j) {
    const double position = static_cast<double>(j) * pitch;
    const size_t i0 = std::min(static_cast<size_t>(position), inFrames - 1);
    const size_t i1 = std::min(i0 + 1, inFrames - 1);
    const double t = position - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
      const double a = samples[i0 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      const double b = samples[i1 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      out[j * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          static_cast<int16_t>(std::lround(a + (b - a) * t));
    }
  }
  return out;
}

}  // namespace Engine
