#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/Application.h"

namespace Engine {

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_ != 0) app().audio().SetVolume(voice_, volume_);
}

void AudioSource::Play() {
  Audio& audio = app().audio();
  Stop();
  voice_ = audio.Play(audio.Load(clip), volume_, pitch, loop);
}

void AudioSource::Stop() {
  if (voice_ == 0) return;
  app().audio().Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ != 0 && app().audio().IsPlaying(voice_); }

void AudioSource::PlayOneShot(const std::string& clipPath, float volumeScale) {
  Audio& audio = app().audio();
  audio.PlayOneShot(audio.Load(clipPath), volume_ * std::clamp(volumeScale, 0.0f, 1.0f), pitch);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

}  // namespace Engine
