#pragma once
// Plays a clip from an object: one voice for Play/Stop (optionally looping), and one-shots on top of it.
// Clips are loaded through the application's audio backend when first played, or, when the application has an
// effect player, are the names of its effects, played there from where the object is.
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/EffectPlayer.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioSource : public Component {
 public:
  std::string clip;  ///< sound file path, or effect name
  float pitch = 1.0f;  ///< used by the next Play and by one-shots
  bool loop = false;
  bool playOnAwake = false;

  float volume() const { return volume_; }
  /// 0..1; changes the sound playing now too (with an effect player, a loop's).
  void SetVolume(float volume);

  /// Starts `clip` from the beginning, stopping what this source played.
  void Play();
  void Stop();
  /// Whether the voice of Play sounds; with an effect player only a loop is followed.
  bool isPlaying() const;
  /// Plays `clipPath` once on top of whatever plays, at volume() * volumeScale.
  void PlayOneShot(const std::string& clipPath, float volumeScale = 1.0f);

  void Awake() override;
  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

 private:
  Vec2 Where() const;

  VoiceId voice_ = 0;
  EffectPlayer::LoopId loop_ = 0;
  float volume_ = 1.0f;
};

}  // namespace Engine
