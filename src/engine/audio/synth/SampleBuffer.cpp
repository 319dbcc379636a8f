/*
 * Simple passes over whole buffers, in place except for the PCM conversion; scaling and trimming
 * both measure against Peak.
 */
#include "engine/audio/synth/SampleBuffer.h"

#include <algorithm>
#include <cmath>

namespace Engine::Synth::SampleBuffer {

double Peak(std::span<const double> samples) {
  double peak = 0.0;
  for (double x : samples) peak = std::max(peak, std::abs(x));
  return peak;
}

void Normalise(std::span<double> samples, double level) {
  const double peak = Peak(samples);
  // Avoids dividing by zero on an empty or silent buffer.
  if (peak <= 0.0) return;
  const double scale = level / peak;
  for (double& x : samples) x *= scale;
}

void BlockDc(std::span<double> samples, int channels, double sampleRate) {
  // Just below 1 (about 0.997 at 44.1 kHz), so the filter forgets an offset slowly and leaves
  // audible lows nearly alone.
  const double r = std::exp(-2.0 * 3.141592653589793 * 20.0 / sampleRate);
  for (int c = 0; c < channels; ++c) {
    double previousIn = 0.0;
    double previousOut = 0.0;
    for (size_t i = static_cast<size_t>(c); i < samples.size(); i += static_cast<size_t>(channels)) {
      const double out = samples[i] - previousIn + r * previousOut;
      previousIn = samples[i];
      previousOut = out;
      samples[i] = out;
    }
  }
}

void TrimSilence(std::vector<double>& samples, double floor, double fadeSeconds, double sampleRate) {
  // Relative to the peak, so quiet sounds are not cut sooner than loud ones. Pure silence has a
  // threshold of 0 and is trimmed to nothing.
  const double threshold = Peak(samples) * floor;
  size_t end = samples.size();
  while (end > 0 && std::abs(samples[end - 1]) <= threshold) --end;
  samples.resize(end);
  const size_t fade = std::min(end, static_cast<size_t>(fadeSeconds * sampleRate));
  // Counts back from the end, so the very last sample becomes exactly 0.
  for (size_t i = 0; i < fade; ++i) samples[end - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
}

std::vector<int16_t> ToPcm16(std::span<const double> samples) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // Clamping first keeps the result within -32767 to 32767, which fits the type.
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767.0));
  }
  return pcm;
}

}  // namespace Engine::Synth::SampleBuffer
