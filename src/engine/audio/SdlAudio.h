#pragma once
// Sound through SDL2_mixer: clips loaded once by path, one mixer channel per playing sound, pitch by resampled
// copies of a clip cached per pitch bucket.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/render/SdlDeleter.h"

namespace Engine {

class SdlAudio final : public Audio {
 public:
  static constexpr int kChannels = 32;

  /// SDL2_mixer on the default device; without a usable device, NullAudio after one log line.
  static std::unique_ptr<Audio> Create();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  ClipId Load(const std::string& path) override;
  void PlayOneShot(ClipId clip, float volume, float pitch) override;
  VoiceId Play(ClipId clip, float volume, float pitch, bool loop) override;
  void Stop(VoiceId voice) override;
  void FadeOut(VoiceId voice, double seconds) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetVolume(VoiceId voice, float volume) override;
  int playedCount() const override { return played_; }

  /// Resampled copies made so far (one per clip and pitch bucket other than 1).
  int pitchedCopies() const { return static_cast<int>(pitched_.size()); }

 private:
  struct Pitched {
    std::vector<int16_t> samples;  ///< owned here; the chunk only points at them
    SdlPtr<Mix_Chunk> chunk;
  };

  SdlAudio() = default;
  bool Open();
  Mix_Chunk* ChunkAt(ClipId clip, float pitch);
  /// The channel the sound started on, or -1.
  int Start(ClipId clip, float volume, float pitch, bool loop);
  int ChannelOf(VoiceId voice) const;

  bool open_ = false;
  int format_ = 0;
  int deviceChannels_ = 0;
  std::vector<SdlPtr<Mix_Chunk>> clips_;  ///< clip id - 1
  std::unordered_map<std::string, ClipId> byPath_;
  std::map<std::pair<ClipId, int>, Pitched> pitched_;
  std::vector<VoiceId> channelVoice_ = std::vector<VoiceId>(kChannels, 0);
  VoiceId lastVoice_ = 0;
  int played_ = 0;
};

}  // namespace Engine
