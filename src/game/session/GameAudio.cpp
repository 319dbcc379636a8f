/*
 * Plays effects, loops and music under one limiter gain. A one-shot request goes from name to bank
 * entry to clip, then through the per-effect voice limit into StartEffect, which loops share.
 * budget_ holds the playing effects and loops at their volume before the limiter, and gain_ is
 * applied on top when a voice starts or the gain changes. Starting a sound can only lower the
 * gain; the frame's Update lets it rise again. Update also brings loops and music in line with the
 * preferences, using voice 0 to mean "wanted but not sounding".
 */
#include "game/session/GameAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/session/DataPaths.h"
#include "game/session/GameApplication.h"
#include "game/session/JsonData.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

namespace {
// Which variant of a group plays is nobody's business but the ear's: a generator of its own leaves the
// application's seeded sequence untouched.
constexpr uint64_t kVariantSeed = 0x50a7d5;
// The limiter looks this far ahead (the device plays a little after the call) and lets the gain double at most
// every kRecoverySeconds once there is room again.
constexpr double kLookAhead = 0.04;
// A gain pushed down to 0.25 thus needs two doublings, 0.3 seconds, to return to 1.
constexpr double kRecoverySeconds = 0.15;
// What music and effects may reach together: a little under full scale, for the overshoot of the mixer's
// resampling when the device does not run at the synthesiser's rate.
constexpr double kCeiling = 0.95;
constexpr double kLoopFadeSeconds = 0.05;
}  // namespace

GameAudio::GameAudio(Engine::Application& app)
    : app_(app),
      soundsFile_(DataPaths::Root() / "sounds.json"),
      musicFile_(DataPaths::Root() / "music.json"),
      random_(kVariantSeed) {}

GameAudio::~GameAudio() {
  StopMusic();
  // The music voice is not in budget_, which is why it is stopped separately above.
  for (const auto& [voice, sound] : budget_.sounds()) app_.audio().Stop(voice);
}

GameAudio& GameAudio::Current() { return GameApplication::Current().gameAudio(); }

bool GameAudio::soundOn() const { return app_.prefs().GetInt(StoredKeys::kSound) == 1; }
bool GameAudio::musicOn() const { return app_.prefs().GetInt(StoredKeys::kMusic) == 1; }

void GameAudio::UseFiles(std::filesystem::path sounds, std::filesystem::path music) {
  soundsFile_ = std::move(sounds);
  musicFile_ = std::move(music);
}

std::filesystem::path GameAudio::cacheFolder() const { return app_.cacheDir() / "sounds"; }

const Engine::SoundBank& GameAudio::bank() {
  Load();
  return bank_;
}

void GameAudio::Load() {
  if (loaded_) return;
  // Set before reading, so a file that fails is logged once and not read again at each request.
  loaded_ = true;
  std::string error;
  // Each file is handled on its own: a fault in the music file leaves the effects usable.
  const auto add = [&](const std::filesystem::path& file, bool music) {
    const std::optional<std::string> text = JsonData::ReadFile(file, error);
    if (text && (music ? bank_.AddMusic(*text, error) : bank_.AddEffects(*text, error))) return;
    app_.log().Error("sound: ", file.string(), ": ", error, "; its sounds stay silent");
  };
  add(soundsFile_, false);
  add(musicFile_, true);
  // library_ then stays null, the state that Clip and StartEffect test to work without files.
  if (!app_.audio().audible()) return;
  library_ = std::make_unique<Engine::SoundLibrary>(bank_, cacheFolder(), app_.log());
  std::vector<std::string> music, effects;
  for (const Engine::SoundEntry& entry : bank_.entries()) {
    (entry.kind == Engine::SoundEntry::Kind::Music ? music : effects).push_back(entry.name);
  }
  library_->MakeInBackground(music);
  library_->MakeInBackground(effects);
}

Engine::ClipId GameAudio::Clip(const std::string& name, bool wait) {
  Engine::Audio& audio = app_.audio();
  if (!library_) return audio.Load(name);
  const std::string file = wait ? library_->File(name) : library_->ReadyFile(name);
  // An empty path means there is no file; it becomes clip 0, which callers take as "cannot play".
  return file.empty() ? 0 : audio.Load(file);
}

void GameAudio::WarnOnce(const std::string& name, const char* kind) {
  // The set is keyed by name alone, so a name reported as a missing effect is not reported again
  // as missing music.
  if (warned_.insert(name).second) app_.log().Warning("sound: there is no ", kind, " called \"", name, "\"");
}

double GameAudio::Now() const { return app_.time().realtimeSinceStartup; }

// Relies on budget_ to tell which voices still sound, so Prune must run first. With a limit of 3
// and three voices sounding, the front one, the oldest, is stopped and two remain.
void GameAudio::MakeRoom(const Engine::SoundEntry& entry) {
  std::deque<Engine::VoiceId>& voices = voices_[entry.name];
  std::erase_if(voices, [&](Engine::VoiceId voice) { return !budget_.sounds().contains(voice); });
  while (static_cast<int>(voices.size()) >= entry.maxVoices) {
    StopEffect(voices.front());
    voices.pop_front();
  }
}

void GameAudio::StopEffect(Engine::VoiceId voice) {
  app_.audio().Stop(voice);
  budget_.Remove(voice);
}

void GameAudio::Prune() {
  // Ended voices are collected first, so the budget is not changed while it is being walked.
  std::vector<Engine::VoiceId> ended;
  for (const auto& [voice, sound] : budget_.sounds()) {
    if (!app_.audio().IsPlaying(voice)) ended.push_back(voice);
  }
  for (Engine::VoiceId voice : ended) budget_.Remove(voice);
}

// Music at level 0.5 and gain 0.5 takes 0.25 of the 0.95 ceiling and leaves 0.7; effects demanding
// 1.4 then get a gain of 0.5. The lookup of music_ needs no null check, since a music voice exists
// only for a name that PlayMusic found in the bank.
double GameAudio::TargetGain(const Engine::MixBudget::Sound* extra) const {
  const double room = kCeiling - (musicPlaying() ? bank_.Find(music_)->music.level * bank_.musicGain() : 0.0);
  const double demand = budget_.Demand(Now(), kLookAhead, extra);
  return demand > room ? room / demand : 1.0;
}

void GameAudio::SetGain(double gain) {
  if (gain == gain_) return;
  gain_ = gain;
  // Each volume is computed from the stored one before the limiter, so repeated gain changes do
  // not compound.
  for (const auto& [voice, sound] : budget_.sounds()) {
    app_.audio().SetVolume(voice, static_cast<float>(sound.volume * gain_));
  }
}

Engine::VoiceId GameAudio::StartEffect(const Engine::SoundEntry& entry, Engine::ClipId clip, float volume, float pitch,
                                       bool loop) {
  // Ended sounds must leave the budget first, or they could hold the new sound's gain down.
  Prune();
  Engine::MixBudget::Sound sound;
  sound.started = Now();
  sound.volume = std::clamp(volume, 0.0f, 1.0f) * bank_.effectsGain();
  sound.peaks = library_ ? library_->Peaks(entry.name) : nullptr;
  sound.level = entry.effect.level;
  sound.loops = loop;
  sound.rate = std::max(pitch, 0.01f);
  // Turned down before the new sound's first peak plays, never after.
  SetGain(std::min(gain_, TargetGain(&sound)));
  const Engine::VoiceId voice = app_.audio().Play(clip, static_cast<float>(sound.volume * gain_), pitch, loop);
  // Added only once a voice exists; until then the sound counts through the `extra` argument
  // above. If none started, the lowered gain recovers in Update.
  if (voice != 0) budget_.Add(voice, std::move(sound));
  return voice;
}

bool GameAudio::Play(const std::string& name, float volume, float pitch) {
  if (!soundOn()) return false;
  Load();
  std::string chosen = name;
  if (const std::vector<std::string>* variants = bank_.Variants(name)) {
    chosen = (*variants)[static_cast<size_t>(random_.Range(0, static_cast<int>(variants->size())))];
  }
  const Engine::SoundEntry* entry = bank_.Find(chosen);
  if (!entry || entry->kind != Engine::SoundEntry::Kind::Effect) {
    WarnOnce(name, "effect");
    return false;
  }
  // Fetched before MakeRoom, so a sound without a file does not cost an older one its voice.
  const Engine::ClipId clip = Clip(chosen, true);
  if (clip == 0) return false;
  Prune();
  MakeRoom(*entry);
  const Engine::VoiceId voice = StartEffect(*entry, clip, volume, pitch, false);
  if (voice == 0) return false;
  // Filed under the chosen entry, so each variant of a group has a voice limit of its own. Loops
  // are not filed here and do not count towards it.
  voices_[entry->name].push_back(voice);
  return true;
}

std::optional<Engine::Vec2> GameAudio::Listener() {
  // Found once a frame at most: a busy fight plays many sounds a frame, and the camera moves between frames.
  const int frame = app_.time().frameCount;
  if (frame != listenerFrame_) {
    listenerFrame_ = frame;
    // Cleared before the search, so a frame without a main camera gives no listener instead of the
    // last known place.
    listener_.reset();
    if (const Engine::Camera* camera = Engine::Camera::Main(app_.scene())) {
      const Engine::Vec3 position = camera->transform().position();
      listener_ = Engine::Vec2(position.x, position.y);
    }
  }
  return listener_;
}

double GameAudio::HearingGain(std::optional<Engine::Vec2> at) {
  if (!at) return 1.0;
  const std::optional<Engine::Vec2> listener = Listener();
  if (!listener) return 1.0;
  Load();
  // Only the distance in the x-y plane counts: offsets of 3 and 4 give 5, whatever the camera's
  // depth.
  return bank_.hearing().Gain(std::hypot(at->x - listener->x, at->y - listener->y));
}

bool GameAudio::PlayEffect(const std::string& name, float volume, float pitch, std::optional<Engine::Vec2> at) {
  // Play tests this again; testing here spares the camera search and the distance work while sound
  // is off.
  if (!soundOn()) return false;
  return Play(name, static_cast<float>(volume * HearingGain(at)), pitch);
}

bool GameAudio::PlayAny(const std::vector<std::string>& names, float volume, float pitch) {
  if (names.empty() || !soundOn()) return false;
  // The picked name may itself be a group, in which case Play draws once more among its variants.
  return Play(names[static_cast<size_t>(random_.Range(0, static_cast<int>(names.size())))], volume, pitch);
}

GameAudio::LoopId GameAudio::StartLoop(const std::string& name, float volume) {
  Load();
  const Engine::SoundEntry* entry = bank_.Find(name);
  if (!entry || entry->kind != Engine::SoundEntry::Kind::Effect || !entry->loops()) {
    WarnOnce(name, "looping effect");
    return 0;
  }
  // Incremented before use, so ids start at 1 and 0 is left to mean failure. The loop is
  // registered even with sound off; its voice stays 0 and Update starts it later.
  Loop& loop = loops_[++lastLoop_];
  loop.name = name;
  loop.volume = std::clamp(volume, 0.0f, 1.0f);
  if (soundOn()) StartLoopVoice(loop, *entry);
  return lastLoop_;
}

void GameAudio::StartLoopVoice(Loop& loop, const Engine::SoundEntry& entry) {
  if (const Engine::ClipId clip = Clip(loop.name, true)) loop.voice = StartEffect(entry, clip, loop.volume, 1.0f, true);
}

void GameAudio::SetLoopVolume(LoopId id, float volume) {
  const auto it = loops_.find(id);
  if (it == loops_.end()) return;
  Loop& loop = it->second;
  // Stored even while the loop is silent, so a voice started later begins at this volume.
  loop.volume = std::clamp(volume, 0.0f, 1.0f);
  const double nominal = loop.volume * bank_.effectsGain();
  budget_.SetVolume(loop.voice, nominal);
  app_.audio().SetVolume(loop.voice, static_cast<float>(nominal * gain_));
}

void GameAudio::StopLoop(LoopId id) {
  const auto it = loops_.find(id);
  if (it == loops_.end()) return;
  // Faded, not cut: the limiter keeps counting it until it has ended.
  if (it->second.voice != 0) app_.audio().FadeOut(it->second.voice, kLoopFadeSeconds);
  // The id is dead at once, while the fading voice stays in budget_ until Prune finds it ended.
  loops_.erase(it);
}

bool GameAudio::loopPlaying(LoopId id) const {
  const auto it = loops_.find(id);
  return it != loops_.end() && app_.audio().IsPlaying(it->second.voice);
}

void GameAudio::PlayMusic(const std::string& name) {
  // Asking again for the current music lets it play on instead of restarting it.
  if (name == music_) return;
  // Done before the name is checked, so an unknown name ends in silence, not in the previous
  // music.
  StopMusic();
  Load();
  const Engine::SoundEntry* entry = bank_.Find(name);
  if (!entry || entry->kind != Engine::SoundEntry::Kind::Music) {
    WarnOnce(name, "music");
    return;
  }
  music_ = name;
  // Tries to start it right away; if the file is not ready, the following frames try again.
  Update();
}

void GameAudio::StopMusic() {
  app_.audio().Stop(musicVoice_);
  musicVoice_ = 0;
  music_.clear();
}

bool GameAudio::musicPlaying() const { return musicVoice_ != 0 && app_.audio().IsPlaying(musicVoice_); }

void GameAudio::Update() {
  Engine::Audio& audio = app_.audio();
  const double now = Now();
  // When no time has passed since the last call, the gain below cannot rise, so extra calls do not
  // speed up the recovery.
  const double elapsed = std::max(0.0, now - lastUpdate_);
  lastUpdate_ = now;
  if (!music_.empty()) {
    if (!musicOn()) {
      audio.Stop(musicVoice_);
      // music_ keeps its name, which is what lets the music start again when the preference
      // returns.
      musicVoice_ = 0;
    } else if (musicVoice_ == 0) {
      // Not ready yet (the background thread is making it): tried again next frame.
      if (const Engine::ClipId clip = Clip(music_, false)) {
        musicVoice_ = audio.Play(clip, static_cast<float>(bank_.musicGain()), 1.0f, true);
      }
    }
  }
  const bool on = soundOn();
  if (!on) {
    for (const auto& [voice, sound] : budget_.sounds()) audio.Stop(voice);
    // The voices were just stopped, so both records of them are emptied together; loops keep their
    // entries in loops_ and lose only their voices below.
    budget_ = {};
    voices_.clear();
  }
  for (auto& [id, loop] : loops_) {
    if (!on) {
      loop.voice = 0;
    } else if (loop.voice == 0) {
      // The lookup cannot fail, since StartLoop registers only names it found in the bank. A loop
      // whose voice did not start stays at 0 and is tried again next frame.
      StartLoopVoice(loop, *bank_.Find(loop.name));
    }
  }
  Prune();
  const double target = TargetGain();
  // Falls at once but rises gradually: from 0.4, with 0.075 seconds elapsed, the gain may grow by
  // a factor of 2^0.5 to about 0.57, and never past the target.
  SetGain(target < gain_ ? target : std::min(target, gain_ * std::exp2(elapsed / kRecoverySeconds)));
}

}  // namespace Orvane
