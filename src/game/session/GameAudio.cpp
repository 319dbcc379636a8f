#include "game/session/GameAudio.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "game/session/DataPaths.h"
#include "game/session/GameApplication.h"
#include "game/session/JsonData.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

namespace {
// Which variant of a group plays is nobody's business but the ear's: a generator of its own leaves the
// application's seeded sequence untouched.
constexpr uint64_t kVariantSeed = 0x50a7d5;
}  // namespace

GameAudio::GameAudio(Engine::Application& app)
    : app_(app),
      soundsFile_(DataPaths::Root() / "sounds.json"),
      musicFile_(DataPaths::Root() / "music.json"),
      random_(kVariantSeed) {}

GameAudio::~GameAudio() {
  StopMusic();
  for (auto& [id, loop] : loops_) app_.audio().Stop(loop.voice);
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
  loaded_ = true;
  std::string error;
  const auto add = [&](const std::filesystem::path& file, bool music) {
    const std::optional<std::string> text = JsonData::ReadFile(file, error);
    if (text && (music ? bank_.AddMusic(*text, error) : bank_.AddEffects(*text, error))) return;
    app_.log().Error("sound: ", file.string(), ": ", error, "; its sounds stay silent");
  };
  add(soundsFile_, false);
  add(musicFile_, true);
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
  return file.empty() ? 0 : audio.Load(file);
}

void GameAudio::WarnOnce(const std::string& name, const char* kind) {
  if (warned_.insert(name).second) app_.log().Warning("sound: there is no ", kind, " called \"", name, "\"");
}

void GameAudio::MakeRoom(const Engine::SoundEntry& entry) {
  Engine::Audio& audio = app_.audio();
  std::deque<Engine::VoiceId>& voices = voices_[entry.name];
  std::erase_if(voices, [&](Engine::VoiceId voice) { return !audio.IsPlaying(voice); });
  while (static_cast<int>(voices.size()) >= entry.maxVoices) {
    audio.Stop(voices.front());
    voices.pop_front();
  }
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
  const Engine::ClipId clip = Clip(chosen, true);
  if (clip == 0) return false;
  MakeRoom(*entry);
  const float gain = std::clamp(volume, 0.0f, 1.0f) * static_cast<float>(bank_.effectsGain());
  const Engine::VoiceId voice = app_.audio().Play(clip, gain, pitch, false);
  if (voice == 0) return false;
  voices_[entry->name].push_back(voice);
  return true;
}

bool GameAudio::PlayAny(const std::vector<std::string>& names, float volume, float pitch) {
  if (names.empty() || !soundOn()) return false;
  return Play(names[static_cast<size_t>(random_.Range(0, static_cast<int>(names.size())))], volume, pitch);
}

GameAudio::LoopId GameAudio::StartLoop(const std::string& name, float volume) {
  Load();
  const Engine::SoundEntry* entry = bank_.Find(name);
  if (!entry || entry->kind != Engine::SoundEntry::Kind::Effect || !entry->loops()) {
    WarnOnce(name, "looping effect");
    return 0;
  }
  Loop& loop = loops_[++lastLoop_];
  loop.name = name;
  loop.volume = std::clamp(volume, 0.0f, 1.0f);
  if (soundOn()) StartLoopVoice(loop);
  return lastLoop_;
}

void GameAudio::StartLoopVoice(Loop& loop) {
  const Engine::ClipId clip = Clip(loop.name, true);
  if (clip == 0) return;
  loop.voice = app_.audio().Play(clip, loop.volume * static_cast<float>(bank_.effectsGain()), 1.0f, true);
}

void GameAudio::SetLoopVolume(LoopId id, float volume) {
  const auto it = loops_.find(id);
  if (it == loops_.end()) return;
  it->second.volume = std::clamp(volume, 0.0f, 1.0f);
  app_.audio().SetVolume(it->second.voice, it->second.volume * static_cast<float>(bank_.effectsGain()));
}

void GameAudio::StopLoop(LoopId id) {
  const auto it = loops_.find(id);
  if (it == loops_.end()) return;
  app_.audio().Stop(it->second.voice);
  loops_.erase(it);
}

bool GameAudio::loopPlaying(LoopId id) const {
  const auto it = loops_.find(id);
  return it != loops_.end() && app_.audio().IsPlaying(it->second.voice);
}

void GameAudio::PlayMusic(const std::string& name) {
  if (name == music_) return;
  StopMusic();
  Load();
  const Engine::SoundEntry* entry = bank_.Find(name);
  if (!entry || entry->kind != Engine::SoundEntry::Kind::Music) {
    WarnOnce(name, "music");
    return;
  }
  music_ = name;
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
  if (!music_.empty()) {
    if (!musicOn()) {
      audio.Stop(musicVoice_);
      musicVoice_ = 0;
    } else if (musicVoice_ == 0) {
      // Not ready yet (the background thread is making it): tried again next frame.
      if (const Engine::ClipId clip = Clip(music_, false)) {
        musicVoice_ = audio.Play(clip, static_cast<float>(bank_.musicGain()), 1.0f, true);
      }
    }
  }
  const bool on = soundOn();
  for (auto& [id, loop] : loops_) {
    if (!on && loop.voice != 0) {
      audio.Stop(loop.voice);
      loop.voice = 0;
    } else if (on && loop.voice == 0) {
      StartLoopVoice(loop);
    }
  }
  if (!on) {
    for (auto& [name, voices] : voices_) {
      for (Engine::VoiceId voice : voices) audio.Stop(voice);
      voices.clear();
    }
  }
}

}  // namespace Orvane
