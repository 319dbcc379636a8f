#pragma once
// Pitch by resampling: SDL2_mixer plays chunks at one rate, so a pitched sound is a resampled copy of the chunk
// (faster and higher, or slower and lower, like a tape). Pitches are bucketed so copies can be cached.
#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

class PitchResampler {
 public:
  static constexpr float kStep = 0.05f;
  static constexpr float kMin = 0.1f;
  static constexpr float kMax = 4.0f;

  /// The bucket index of a pitch: steps of kStep, clamped to [kMin, kMax]; bucket * kStep is the pitch played.
  static int Bucket(float pitch);
  /// Interleaved 16-bit frames of `channels` channels, read `pitch` times faster with linear interpolation:
  /// frame j of the result is input frame j * pitch.
  static std::vector<int16_t> Resample(std::span<const int16_t> samples, int channels, float pitch);
};

}  // namespace Engine
