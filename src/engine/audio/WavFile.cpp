#include "engine/audio/WavFile.h"

#include <bit>
#include <cstring>

#include "engine/audio/Fnv1a.h"

namespace Engine {

namespace {

// The Put and Get helpers copy the bytes of native integers, and samples are copied whole, so
// another byte order would produce wrong files.
static_assert(std::endian::native == std::endian::little, "WAV files are little-endian; so is every target");

constexpr size_t kHeader = 12;       // "RIFF", size, "WAVE"
constexpr size_t kChunkHeader = 8;   // id, size
constexpr uint32_t kFormatSize = 16;
constexpr uint32_t kHashSize = 8;

void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }

uint32_t Get32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
uint16_t Get16(std::string_view bytes, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

uint64_t Checksum(std::string_view format, std::string_view data) { return Fnv1a().Add(format).Add(data).value(); }

bool Fail(std::string& problem, std::string message) {
  problem = std::move(message);
  return false;
}

// Finds the chunk `id` at `at` exactly (the cache's files have a fixed layout); its payload on success.
bool Chunk(std::string_view bytes, size_t at, const char* id, std::string_view& payload, std::string& problem) {
  if (at + kChunkHeader > bytes.size()) return Fail(problem, std::string("it ends before the \"") + id + "\" chunk");
  if (bytes.substr(at, 4) != std::string_view(id, 4)) {
    return Fail(problem, std::string("no \"") + id + "\" chunk where it belongs");
  }
  const uint32_t size = Get32(bytes, at + 4);
  if (size > bytes.size() - at - kChunkHeader) {
    return Fail(problem, std::string("its \"") + id + "\" chunk runs past the end");
  }
  payload = bytes.substr(at + kChunkHeader, size);
  return true;
}

}  // namespace

std::string WavFile::Encode(std::span<const int16_t> samples, int channels, int sampleRate) {
  const auto dataSize = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  std::string format;
  Put16(format, 1);  // PCM
  Put16(format, static_cast<uint16_t>(channels));
  Put32(format, static_cast<uint32_t>(sampleRate));
  Put32(format, static_cast<uint32_t>(sampleRate * channels * 2));
  Put16(format, static_cast<uint16_t>(channels * 2));
  Put16(format, 16);
  const std::string_view data(reinterpret_cast<const char*>(samples.data()), dataSize);

  std::string out;
  out.reserve(kHeader + 3 * kChunkHeader + kFormatSize + dataSize + kHashSize);
  out += "RIFF";
  // Counts what follows the first 8 bytes: four mono samples give 4 + 24 + 16 + 8 + 8 = 60 for a
  // file of 68 bytes. No padding is needed, as 16-bit data has an even size.
  Put32(out, static_cast<uint32_t>(4 + 3 * kChunkHeader + kFormatSize + dataSize + kHashSize));
  out += "WAVE";
  out += "fmt ";
  Put32(out, kFormatSize);
  out += format;
  out += "data";
  Put32(out, dataSize);
  out += data;
  out += "hash";
  Put32(out, kHashSize);
  const uint64_t hash = Checksum(format, data);
  out.append(reinterpret_cast<const char*>(&hash), kHashSize);
  return out;
}

std::optional<WavData> WavFile::Decode(std::string_view bytes, std::string& problem) {
  if (bytes.size() < kHeader || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    Fail(problem, "it is not a WAV file");
    return std::nullopt;
  }
  if (Get32(bytes, 4) != bytes.size() - 8) {
    Fail(problem, "its length (" + std::to_string(bytes.size()) + " bytes) is not the one its header gives");
    return std::nullopt;
  }
  std::string_view format, data, hash;
  // Each offset uses the sizes found so far, so the order matters: with 8 bytes of samples the
  // chunks start at 12, 36 and 52.
  if (!Chunk(bytes, kHeader, "fmt ", format, problem) ||
      !Chunk(bytes, kHeader + kChunkHeader + format.size(), "data", data, problem) ||
      !Chunk(bytes, kHeader + 2 * kChunkHeader + format.size() + data.size(), "hash", hash, problem)) {
    return std::nullopt;
  }
  // Must precede the field reads below, which reach byte 15 of the format, because Get16 and Get32
  // do not check bounds.
  if (hash.size() != kHashSize || format.size() != kFormatSize) {
    Fail(problem, "a chunk has the wrong size");
    return std::nullopt;
  }
  uint64_t stored = 0;
  std::memcpy(&stored, hash.data(), kHashSize);
  if (stored != Checksum(format, data)) {
    Fail(problem, "its checksum does not match its samples");
    return std::nullopt;
  }
  WavData out;
  out.channels = Get16(format, 2);
  out.sampleRate = static_cast<int>(Get32(format, 4));
  // The channel count is tested before it serves as a divisor, so zero is refused first. Samples
  // must fill whole frames: 10 bytes of stereo data fail, as 10 % 4 is 2.
  if (Get16(format, 0) != 1 || Get16(format, 14) != 16 || (out.channels != 1 && out.channels != 2) ||
      Get16(format, 12) != out.channels * 2 || data.size() % (out.channels * 2u) != 0) {
    Fail(problem, "it is not 16-bit PCM in one or two channels");
    return std::nullopt;
  }
  out.samples.resize(data.size() / sizeof(int16_t));
  // Copied rather than read through a cast pointer, since the samples may start at an address not
  // aligned for int16_t.
  std::memcpy(out.samples.data(), data.data(), data.size());
  return out;
}

}  // namespace Engine
