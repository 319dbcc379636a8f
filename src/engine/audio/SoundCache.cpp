#include "engine/audio/SoundCache.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/audio/synth/SoundPatch.h"

namespace Engine {

namespace {

constexpr size_t kKeyDigits = 16;

std::string Hex(uint64_t key) {
  char text[kKeyDigits + 1];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
  return text;
}

// Whether `file` is a version of `name` ("<name>-<16 hex digits>.wav").
bool IsVersionOf(const std::string& file, std::string_view name) {
  // The exact length stops "hurt" from claiming files of "hurt-1": its own files have 4 + 1 + 16 +
  // 4 = 25 characters, the variant's 27.
  const size_t length = name.size() + 1 + kKeyDigits + 4;
  if (file.size() != length || file.compare(0, name.size(), name) != 0 || file[name.size()] != '-' ||
      !file.ends_with(".wav")) {
    return false;
  }
  for (size_t i = name.size() + 1; i < name.size() + 1 + kKeyDigits; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(file[i]))) return false;
  }
  return true;
}

}  // namespace

std::string SoundCache::FileName(std::string_view name, uint64_t key) {
  return std::string(name) + "-" + Hex(key) + ".wav";
}

std::optional<WavData> SoundCache::Find(std::string_view name, uint64_t key, int channels, std::string& problem) const {
  const std::filesystem::path path = PathOf(name, key);
  std::error_code ec;
  // A missing file leaves `problem` untouched, which is how the caller tells it from a damaged
  // one.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string why;
  std::optional<WavData> wav = WavFile::Decode(bytes.str(), why);
  if (wav && (wav->channels != channels || wav->sampleRate != Synth::kSampleRate)) why = "it has another format";
  if (wav && why.empty()) return wav;
  problem = path.string() + " is damaged (" + why + ")";
  std::filesystem::remove(path, ec);
  return std::nullopt;
}

std::optional<std::filesystem::path> SoundCache::Store(std::string_view name, uint64_t key, const std::string& bytes,
                                                       std::string& error) const {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::filesystem::path path = PathOf(name, key);
  std::filesystem::path temporary = path;
  // Process id and counter keep two writers from sharing a temporary file, and staying in the same
  // folder lets the rename replace the target in one step.
  temporary += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a full disk shows up in the check that follows, before
    // the rename.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      error = "cannot write " + temporary.string();
      return std::nullopt;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    error = "cannot write " + path.string() + ": " + ec.message();
    return std::nullopt;
  }
  RemoveOtherVersions(name, key);
  return path;
}

void SoundCache::RemoveOtherVersions(std::string_view name, uint64_t key) const {
  const std::string keep = FileName(name, key);
  std::error_code ec;
  // Removals have their own error code: a file that cannot be deleted must not end the walk, which
  // stops on `ec`.
  std::error_code removal;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file != keep && IsVersionOf(file, name)) std::filesystem::remove(it->path(), removal);
  }
}

}  // namespace Engine
