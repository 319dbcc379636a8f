#pragma once
// The game's one way to make a sound: effects by name, looping effects, and the scene's music, each only while
// its stored preference allows it ("Sound" 1 for effects and loops, "Music" 1 for music). The preferences are
// read afresh at every call and every frame, so switching one off silences what plays at once and switching it
// back on resumes loops and music.
//
// The sounds are those of data/sounds.json and data/music.json, synthesised into the cache folder by an
// Engine::SoundLibrary: from the first use on, a background thread makes the music and then every effect, and
// an effect asked for before the thread got to it is made there and then (a few milliseconds). A backend that
// is not heard (NullAudio) never reads a file, so nothing is synthesised for it: its clips go by the sound's
// name, which it counts like any other.
//
// Mixing: every sound file peaks at its own level (sounds.json) and plays at the mix's gain for its kind
// ("mix" in sounds.json); an effect sounds at most its "maxVoices" times at once, the oldest giving way. Over
// that, a limiter keeps the effects below full scale (less what the music takes): it knows every playing
// effect's peaks to come (Engine::MixBudget), turns all effects down just before a new sound would push their
// sum over, as far as needed and no further, and lets them back up within a fraction of a second.
//
// It is the application's effect player: an audio source's clip is the name of an effect here, and a sound
// made somewhere in the world is quieter the farther it is from the scene's main camera ("hearing" in
// sounds.json), so a full match does not drown the player's own fight.
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/EffectPlayer.h"
#include "engine/audio/MixBudget.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/Random.h"

namespace Engine {
class Application;
}

namespace Orvane {

class GameAudio final : public Engine::EffectPlayer {
 public:
  explicit GameAudio(Engine::Application& app);
  ~GameAudio() override;
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  /// The game audio of the current game application.
  static GameAudio& Current();

  /// The stored "Sound" is 1.
  bool soundOn() const;
  /// The stored "Music" is 1.
  bool musicOn() const;

  /// Plays an effect once, at `volume` (0..1) and `pitch` (1 as made), when "Sound" is 1. A group's name plays
  /// one of its variants, picked at random. False when nothing started (sound off, unknown name, no file).
  bool Play(const std::string& name, float volume = 1.0f, float pitch = 1.0f);
  /// Plays one of `names`, picked at random; nothing when the list is empty.
  bool PlayAny(const std::vector<std::string>& names, float volume = 1.0f, float pitch = 1.0f);

  /// Play, at the volume that `at` is heard at from the main camera (alike everywhere without a place or a
  /// camera).
  bool PlayEffect(const std::string& name, float volume, float pitch, std::optional<Engine::Vec2> at) override;
  /// How much of its volume a sound at `at` keeps where the main camera is: 1 without a place or a camera.
  double HearingGain(std::optional<Engine::Vec2> at);

  /// A looping effect (thrust) that sounds whenever "Sound" is 1 until it is stopped. 0 for an unknown name.
  LoopId StartLoop(const std::string& name, float volume = 1.0f) override;
  void SetLoopVolume(LoopId loop, float volume) override;
  void StopLoop(LoopId loop) override;
  bool loopPlaying(LoopId loop) const override;
  /// Loops started and not stopped (sounding or waiting for "Sound").
  size_t loopCount() const { return loops_.size(); }

  /// Makes `name` the music of the scene: it plays whenever "Music" is 1 (and once it is synthesised).
  void PlayMusic(const std::string& name);
  void StopMusic();
  bool musicPlaying() const;

  /// Once a frame: loops and music follow the preferences, the music starts once its file is ready, and the
  /// limiter recovers as loud sounds end.
  void Update();
  /// The limiter's gain over every effect now (1 while there is room).
  double limiterGain() const { return gain_; }

  /// Takes the sounds from these files instead of the data folder's; only before the first sound.
  void UseFiles(std::filesystem::path sounds, std::filesystem::path music);
  /// The sounds, read on first use; empty when the files could not be read (logged).
  const Engine::SoundBank& bank();
  /// Where synthesised sounds are kept.
  std::filesystem::path cacheFolder() const;
  /// The library that makes the files; null until the first sound, and for a backend that is not heard.
  Engine::SoundLibrary* library() { return library_.get(); }

 private:
  struct Loop {
    std::string name;
    float volume = 1.0f;
    Engine::VoiceId voice = 0;
  };

  void Load();
  /// The clip of a sound; `wait` false gives 0 for a file not made yet instead of making it.
  Engine::ClipId Clip(const std::string& name, bool wait);
  /// Stops the oldest voices of an effect beyond its limit less one, so one more can start.
  void MakeRoom(const Engine::SoundEntry& entry);
  void StartLoopVoice(Loop& loop, const Engine::SoundEntry& entry);
  void StopEffect(Engine::VoiceId voice);
  /// Starts an effect's voice within the limiter; 0 when none started.
  Engine::VoiceId StartEffect(const Engine::SoundEntry& entry, Engine::ClipId clip, float volume, float pitch,
                              bool loop);
  /// Forgets effects that have ended.
  void Prune();
  /// The gain that keeps every effect's peaks to come, and `extra`'s, below what the music leaves.
  double TargetGain(const Engine::MixBudget::Sound* extra = nullptr) const;
  void SetGain(double gain);
  double Now() const;
  /// Where the main camera is this frame; none without one.
  std::optional<Engine::Vec2> Listener();
  /// Logs a name that names nothing of its kind, once (a behaviour may ask for it every frame).
  void WarnOnce(const std::string& name, const char* kind);

  Engine::Application& app_;
  std::filesystem::path soundsFile_;
  std::filesystem::path musicFile_;
  bool loaded_ = false;
  Engine::SoundBank bank_;
  std::unique_ptr<Engine::SoundLibrary> library_;
  Engine::Random random_;
  std::map<std::string, std::deque<Engine::VoiceId>, std::less<>> voices_;
  Engine::MixBudget budget_;  ///< every effect and loop playing, at its volume before the limiter
  double gain_ = 1.0;
  double lastUpdate_ = 0.0;
  std::map<LoopId, Loop> loops_;
  LoopId lastLoop_ = 0;
  std::set<std::string> warned_;
  std::string music_;
  Engine::VoiceId musicVoice_ = 0;
  int listenerFrame_ = -1;
  std::optional<Engine::Vec2> listener_;
};

}  // namespace Orvane
