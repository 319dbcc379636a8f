#pragma once
// 16-bit PCM WAV files as the sound cache writes them: RIFF with a "fmt " chunk, a "data" chunk and, after it,
// a "hash" chunk holding a checksum of the other two, so a damaged file is told from a whole one. Readers that
// do not know the "hash" chunk skip it, as RIFF asks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct WavData {
  int channels = 1;
  int sampleRate = 0;
  std::vector<int16_t> samples;  ///< interleaved
};

class WavFile {
 public:
  /// The whole file. `samples` is interleaved over `channels` (1 or 2).
  static std::string Encode(std::span<const int16_t> samples, int channels, int sampleRate);
  /// The samples of a file made by Encode; nothing, with `problem` saying what is wrong, for anything else
  /// (a short, damaged or foreign file).
  static std::optional<WavData> Decode(std::string_view bytes, std::string& problem);
};

}  // namespace Engine
