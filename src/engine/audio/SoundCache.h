#pragma once
// The folder of synthesised sounds as WAV files, one per sound and parameter fingerprint
// ("<name>-<16 hex digits>.wav"): a file whose name matches is the sound as those parameters make it, once it
// checks out whole. Files are written atomically (a temporary file, then a rename), so a reader, another
// process included, never sees half of one; a new version of a sound removes the older ones.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/WavFile.h"

namespace Engine {

class SoundCache {
 public:
  explicit SoundCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }
  static std::string FileName(std::string_view name, uint64_t key);
  std::filesystem::path PathOf(std::string_view name, uint64_t key) const { return folder_ / FileName(name, key); }

  /// The cached sound when its file is there and whole, with `channels` at the synthesiser's rate. Nothing
  /// otherwise; `problem` says what was wrong when a file was there but damaged (it is removed, to be made again).
  std::optional<WavData> Find(std::string_view name, uint64_t key, int channels, std::string& problem) const;
  /// Writes the file and removes the sound's files of other fingerprints: its path, or nothing with `error` set.
  std::optional<std::filesystem::path> Store(std::string_view name, uint64_t key, const std::string& bytes,
                                             std::string& error) const;

 private:
  void RemoveOtherVersions(std::string_view name, uint64_t key) const;

  std::filesystem::path folder_;
};

}  // namespace Engine
