#include "engine/audio/SdlAudio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/PitchResampler.h"
#include "engine/core/Application.h"

namespace Engine {

namespace {
// ALSA prints several lines of its own to stderr when there is no sound card; the failure is reported once,
// from SDL's error, so those lines are held back while the device opens.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Rounded down: a mix whose volumes were chosen to fit under full scale still fits after the mixer's steps.
int MixVolume(float volume) { return static_cast<int>(std::floor(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<Audio> SdlAudio::Create() {
  std::unique_ptr<SdlAudio> audio(new SdlAudio());
  if (audio->Open()) return audio;
  Application::CurrentLog().Warning("audio: no sound device (", SDL_GetError(), "); running without sound");
  return std::make_unique<NullAudio>();
}

bool SdlAudio::Open() {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  int frequency = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &deviceChannels_);
  format_ = format;
  return true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  pitched_.clear();
  clips_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

ClipId SdlAudio::Load(const std::string& path) {
  if (path.empty()) return 0;
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  SdlPtr<Mix_Chunk> chunk(Mix_LoadWAV(path.c_str()));
  if (!chunk) {
    Application::CurrentLog().Error("audio: cannot load '", path, "': ", Mix_GetError());
    return 0;
  }
  clips_.push_back(std::move(chunk));
  const ClipId id = static_cast<ClipId>(clips_.size());
  byPath_.emplace(path, id);
  return id;
}

Mix_Chunk* SdlAudio::ChunkAt(ClipId clip, float pitch) {
  if (clip <= 0 || clip > static_cast<ClipId>(clips_.size())) return nullptr;
  Mix_Chunk* original = clips_[static_cast<size_t>(clip - 1)].get();
  const int bucket = PitchResampler::Bucket(pitch);
  // Chunks are converted to the device format on load; resampling handles 16-bit samples only.
  if (bucket == PitchResampler::Bucket(1.0f) || format_ != AUDIO_S16SYS) return original;
  auto [it, added] = pitched_.try_emplace({clip, bucket});
  Pitched& copy = it->second;
  if (added) {
    const std::span<const int16_t> samples(reinterpret_cast<const int16_t*>(original->abuf),
                                           original->alen / sizeof(int16_t));
    copy.samples = PitchResampler::Resample(samples, deviceChannels_, bucket * PitchResampler::kStep);
    copy.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(copy.samples.data()),
                                       static_cast<Uint32>(copy.samples.size() * sizeof(int16_t))));
  }
  return copy.chunk ? copy.chunk.get() : original;
}

int SdlAudio::Start(ClipId clip, float volume, float pitch, bool loop) {
  Mix_Chunk* chunk = ChunkAt(clip, pitch);
  if (!chunk) return -1;
  int channel = Mix_GroupAvailable(-1);
  if (channel < 0) channel = Mix_GroupOldest(-1);  // every channel busy: the oldest sound gives way
  if (channel < 0) return -1;
  Mix_HaltChannel(channel);
  Mix_Volume(channel, MixVolume(volume));  // before it starts, so no sample plays at the old volume
  channel = Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
  if (channel < 0) return -1;
  ++played_;
  channelVoice_[static_cast<size_t>(channel)] = 0;
  return channel;
}

void SdlAudio::PlayOneShot(ClipId clip, float volume, float pitch) { Start(clip, volume, pitch, false); }

VoiceId SdlAudio::Play(ClipId clip, float volume, float pitch, bool loop) {
  const int channel = Start(clip, volume, pitch, loop);
  if (channel < 0) return 0;
  channelVoice_[static_cast<size_t>(channel)] = ++lastVoice_;
  return lastVoice_;
}

int SdlAudio::ChannelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  for (size_t ch = 0; ch < channelVoice_.size(); ++ch) {
    if (channelVoice_[ch] == voice) return static_cast<int>(ch);
  }
  return -1;
}

void SdlAudio::Stop(VoiceId voice) {
  const int channel = ChannelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  channelVoice_[static_cast<size_t>(channel)] = 0;
}

void SdlAudio::FadeOut(VoiceId voice, double seconds) {
  const int channel = ChannelOf(voice);
  if (channel < 0) return;
  // The channel keeps the voice while it fades, so IsPlaying follows it to the end.
  Mix_FadeOutChannel(channel, static_cast<int>(std::lround(std::max(seconds, 0.0) * 1000.0)));
}

bool SdlAudio::IsPlaying(VoiceId voice) const {
  const int channel = ChannelOf(voice);
  return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlAudio::SetVolume(VoiceId voice, float volume) {
  if (const int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

}  // namespace Engine
