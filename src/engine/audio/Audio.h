#pragma once
// Sound output seam. Backends: SdlAudio (SDL2_mixer) and NullAudio (no device, tests).
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Engine {

/// A loaded sound by id; 0 is "no clip".
using ClipId = int;
/// One playing sound by id; 0 is "none". Ids are never reused.
using VoiceId = int;

class Audio {
 public:
  virtual ~Audio() = default;
  /// Loads (once) the sound file at `path`; 0 when it cannot be read (logged).
  virtual ClipId Load(const std::string& path) = 0;
  /// Plays a clip on top of whatever else plays, at `volume` 0..1 and `pitch` (1 = as recorded).
  virtual void PlayOneShot(ClipId clip, float volume, float pitch) = 0;
  /// Starts a clip on a voice that can be stopped, looping until stopped when `loop`; 0 when nothing started.
  virtual VoiceId Play(ClipId clip, float volume, float pitch, bool loop) = 0;
  /// Stops the voice; nothing happens when it already ended.
  virtual void Stop(VoiceId voice) = 0;
  /// Stops the voice over `seconds`, so a sound cut in the middle does not click; it plays until then.
  virtual void FadeOut(VoiceId voice, double /*seconds*/) { Stop(voice); }
  virtual bool IsPlaying(VoiceId voice) const = 0;
  /// Changes the volume (0..1) of a voice that plays.
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  /// Number of clips started (one-shots and voices) since the backend was made; lets headless tests see what played.
  virtual int playedCount() const = 0;
  /// Whether clips are heard. One that is not never reads a clip's file, so callers need not make any.
  virtual bool audible() const { return true; }
};

/// Plays nothing. Without a device there is no length to a sound: a voice that does not loop ends at once,
/// a looping one plays until stopped.
class NullAudio final : public Audio {
 public:
  ClipId Load(const std::string& path) override {
    if (path.empty()) return 0;
    auto [it, added] = clips_.try_emplace(path, static_cast<ClipId>(clips_.size()) + 1);
    if (added) {
      paths_.push_back(path);
      counts_.push_back(0);
    }
    return it->second;
  }
  void PlayOneShot(ClipId clip, float, float) override { Count(clip); }
  VoiceId Play(ClipId clip, float, float, bool loop) override {
    if (clip == 0) return 0;
    Count(clip);
    const VoiceId voice = ++lastVoice_;
    if (loop) looping_.insert(voice);
    return voice;
  }
  void Stop(VoiceId voice) override { looping_.erase(voice); }
  bool IsPlaying(VoiceId voice) const override { return looping_.contains(voice); }
  void SetVolume(VoiceId, float) override {}
  int playedCount() const override { return played_; }
  bool audible() const override { return false; }
  /// The path of the clip started last; empty before the first.
  const std::string& lastPlayed() const { return lastPlayed_; }
  /// How many times the clip at `path` was started.
  int playedCount(const std::string& path) const {
    const auto it = clips_.find(path);
    return it == clips_.end() ? 0 : counts_[static_cast<size_t>(it->second - 1)];
  }

 private:
  void Count(ClipId clip) {
    if (clip == 0) return;
    ++played_;
    if (clip > 0 && clip <= static_cast<ClipId>(paths_.size())) {
      lastPlayed_ = paths_[static_cast<size_t>(clip - 1)];
      ++counts_[static_cast<size_t>(clip - 1)];
    }
  }

  std::unordered_map<std::string, ClipId> clips_;
  std::vector<std::string> paths_;  ///< clip id - 1
  std::vector<int> counts_;         ///< starts per clip, by clip id - 1
  std::unordered_set<VoiceId> looping_;
  VoiceId lastVoice_ = 0;
  int played_ = 0;
  std::string lastPlayed_;
};

}  // namespace Engine
