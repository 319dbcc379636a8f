#pragma once
// Sound output seam. Backends: SdlAudio (SDL2_mixer) and NullAudio (no device, tests).
#include <string>

namespace Engine {

/// A loaded sound by id; 0 is "no clip".
using ClipId = int;

class Audio {
 public:
  virtual ~Audio() = default;
  /// Loads (once) the sound file at `path`; 0 when it cannot be read (logged).
  virtual ClipId Load(const std::string& path) = 0;
  /// Plays a clip on top of whatever else plays, at `volume` 0..1 and `pitch` (1 = as recorded).
  virtual void PlayOneShot(ClipId clip, float volume, float pitch) = 0;
  /// Number of clips started since the backend was made; lets headless tests see what played.
  virtual int playedCount() const = 0;
};

class NullAudio final : public Audio {
 public:
  ClipId Load(const std::string& path) override { return path.empty() ? 0 : ++lastId_; }
  void PlayOneShot(ClipId clip, float, float) override { if (clip != 0) ++played_; }
  int playedCount() const override { return played_; }

 private:
  int lastId_ = 0;
  int played_ = 0;
};

}  // namespace Engine
