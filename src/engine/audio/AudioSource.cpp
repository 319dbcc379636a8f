/*
 * Sends an object's sounds to the application's effect player when there is one, and to the audio
 * backend otherwise. What was started is remembered as a loop id or a voice id, with 0 meaning
 * none; stopping, volume changes and the playing query work through those ids.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Transform.h"

namespace Engine {

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_ != 0) app().audio().SetVolume(voice_, volume_);
  if (loop_ != 0) {
    if (EffectPlayer* player = app().effectPlayer()) player->SetLoopVolume(loop_, volume_);
  }
}

Vec2 AudioSource::Where() const {
  const Vec3 position = transform().position();
  return {position.x, position.y};
}

void AudioSource::Play() {
  // Must come first: the ids are overwritten below, and a loop still running could then no longer
  // be stopped from here.
  Stop();
  if (EffectPlayer* player = app().effectPlayer()) {
    if (loop) {
      loop_ = player->StartLoop(clip, volume_);
    } else {
      // No id is kept, so Stop and isPlaying do not reach this sound.
      player->PlayEffect(clip, volume_, pitch, Where());
    }
    return;
  }
  Audio& audio = app().audio();
  voice_ = audio.Play(audio.Load(clip), volume_, pitch, loop);
}

void AudioSource::Stop() {
  if (loop_ != 0) {
    if (EffectPlayer* player = app().effectPlayer()) player->StopLoop(loop_);
    loop_ = 0;
  }
  if (voice_ == 0) return;
  app().audio().Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  if (loop_ != 0) {
    const EffectPlayer* player = app().effectPlayer();
    return player && player->loopPlaying(loop_);
  }
  return voice_ != 0 && app().audio().IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const std::string& clipPath, float volumeScale) {
  // The scale can only lower the volume: at volume 0.5, a scale of 2 still gives 0.5.
  const float volume = volume_ * std::clamp(volumeScale, 0.0f, 1.0f);
  if (EffectPlayer* player = app().effectPlayer()) {
    player->PlayEffect(clipPath, volume, pitch, Where());
    return;
  }
  Audio& audio = app().audio();
  audio.PlayOneShot(audio.Load(clipPath), volume, pitch);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

}  // namespace Engine
