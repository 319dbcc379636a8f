// The game's own sounds (data/sounds.json, data/music.json): every one is there that the game names, each
// comes out whole and within its level, loops run on seamlessly, and the loudest moment of a match, many sounds
// at once through the game's mixing, stays within full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <unistd.h>

#include <filesystem>

#include "engine/audio/SoundBank.h"
#include "engine/audio/WavFile.h"
#include "engine/audio/synth/SoundPatch.h"
#include "game/combat/CombatantTemplate.h"
#include "game/frontend/MatchNarrator.h"
#include "game/frontend/MenuMusic.h"
#include "game/frontend/StatusPanel.h"
#include "game/match/KillSounds.h"
#include "game/match/MapData.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/DataPaths.h"
#include "game/session/GameApplication.h"
#include "game/session/JsonData.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

const Engine::SoundBank& Shipped() {
  static const Engine::SoundBank bank = [] {
    Engine::SoundBank b;
    std::string error;
    for (const char* file : {"sounds.json", "music.json"}) {
      const auto text = JsonData::ReadFile(DataPaths::Root() / file, error);
      EXPECT_TRUE(text) << error;
      if (!text) continue;
      const bool music = std::string(file) == "music.json";
      EXPECT_TRUE(music ? b.AddMusic(*text, error) : b.AddEffects(*text, error)) << file << ": " << error;
    }
    return b;
  }();
  return bank;
}

bool Exists(const std::string& name) { return Shipped().Find(name) || Shipped().Variants(name); }

TEST(GameSounds, EverySoundTheGameNamesIsThere) {
  ASSERT_FALSE(Shipped().entries().empty());
  std::vector<std::string> named = {StatusPanel::kClickSound, MenuMusic::kMenuTrack};
  const MatchNarrator narrator([](const std::string&) {});
  named.insert(named.end(), narrator.countDownSFX.begin(), narrator.countDownSFX.end());
  std::string error;
  const auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error);
  ASSERT_TRUE(characters) << error;
  for (const CharacterData& c : *characters) {
    for (const auto* list : {&c.footstepSFX, &c.jumpSFX, &c.landingsSFX}) {
      EXPECT_FALSE(list->empty()) << c.displayName;
      named.insert(named.end(), list->begin(), list->end());
    }
  }
  // The combatant template's own and the maps' pads.
  const auto combatantTemplate = CombatantTemplate::Load(CombatantTemplate::DefaultFile(), error);
  ASSERT_TRUE(combatantTemplate) << error;
  const CombatantTemplate& t = *combatantTemplate;
  EXPECT_FALSE(t.hurtSFX.empty());
  named.insert(named.end(), t.hurtSFX.begin(), t.hurtSFX.end());
  for (const std::string* name : {&t.throwGrenadeSFX, &t.UseHealthkitSFX, &t.pickupWeaponSFX, &t.pickupPowerUpSFX,
                                  &t.thrustSFX}) {
    EXPECT_FALSE(name->empty());
    named.push_back(*name);
  }
  for (const auto& file : std::filesystem::directory_iterator(DataPaths::Root() / "maps")) {
    const auto map = MapData::Load(file.path(), error);
    ASSERT_TRUE(map) << file.path() << ": " << error;
    for (const MapData::JumpPad& pad : map->jumpPads) named.push_back(pad.launch);
  }
  const KillSounds kills;
  named.insert(named.end(), {kills.killSFX, kills.dieSFX});
  // What the combat behaviours and the match interface play: each weapon its own shot, and the rest.
  for (const char* name : {"shot-pistol", "shot-smg", "shot-rifle", "shot-shotgun", "shot-sniper", "shot-launcher",
                           "shot-heavy", "shot-accelerator", "melee-swing", "melee-hit", "dry-click", "impact",
                           "grenade-throw", "grenade-bounce", "explosion", "thrust", "jump-pad", "hurt", "die", "kill",
                           "pickup-weapon", "pickup-ammo", "pickup-grenade", "pickup-health", "health-use"}) {
    named.push_back(name);
  }
  for (const std::string& name : named) EXPECT_TRUE(Exists(name)) << name;
  const Engine::SoundEntry* thrust = Shipped().Find("thrust");
  ASSERT_NE(thrust, nullptr);
  EXPECT_TRUE(thrust->loops());
}

double Peak(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak / 32767.0;
}

// A sound comes out at its level (never above full scale), neither empty nor endless; a one-off sound fades
// to silence and a loop runs from its end into its start as from any sample into the next.
void ExpectWhole(const Engine::SoundEntry& entry) {
  SCOPED_TRACE(entry.name);
  const std::vector<int16_t> pcm = entry.Synthesise();
  ASSERT_FALSE(pcm.empty());
  const size_t c = static_cast<size_t>(entry.channels());
  ASSERT_EQ(pcm.size() % c, 0u);
  const double level = entry.kind == Engine::SoundEntry::Kind::Music ? entry.music.level : entry.effect.level;
  EXPECT_LE(level, 1.0);
  EXPECT_NEAR(Peak(pcm), level, 1.0 / 32767.0);
  const double seconds = static_cast<double>(pcm.size() / c) / Engine::Synth::kSampleRate;
  EXPECT_GT(seconds, 0.02);
  EXPECT_LT(seconds, entry.kind == Engine::SoundEntry::Kind::Music ? 121.0 : 6.0);
  if (!entry.loops()) {
    EXPECT_EQ(pcm.back(), 0) << "faded out at its end";
    return;
  }
  int seam = 0, inside = 0;
  for (size_t ch = 0; ch < c; ++ch) {
    seam = std::max(seam, std::abs(pcm[ch] - pcm[pcm.size() - c + ch]));
    for (size_t i = c + ch; i < pcm.size(); i += c) inside = std::max(inside, std::abs(pcm[i] - pcm[i - c]));
  }
  EXPECT_LE(seam, inside) << "seamless";
}

TEST(GameSounds, EveryEffectComesOutWholeAndWithinItsLevel) {
  int effects = 0;
  for (const Engine::SoundEntry& entry : Shipped().entries()) {
    if (entry.kind != Engine::SoundEntry::Kind::Effect) continue;
    ++effects;
    ExpectWhole(entry);
  }
  EXPECT_GT(effects, 0);
}

// Apart from the effects: a loop of music takes longer to make than all of them.
TEST(GameSounds, TheMenuMusicComesOutWholeAndLoopsSeamlessly) {
  const Engine::SoundEntry* menu = Shipped().Find(MenuMusic::kMenuTrack);
  ASSERT_NE(menu, nullptr);
  ExpectWhole(*menu);
}

// A device that keeps what the mixer would do: each voice's file, when it started, and its volume over time.
class MixingAudio final : public Engine::Audio {
 public:
  struct Voice {
    std::vector<int16_t> samples;
    int channels = 1;
    bool loop = false;
    double started = 0.0;
    double stopped = 1e9;
    std::vector<std::pair<double, float>> volumes;  ///< from each time on
  };

  /// The application's clock, once it exists.
  const Engine::Time* clock = nullptr;

  Engine::ClipId Load(const std::string& path) override {
    std::string problem;
    auto wav = Engine::WavFile::Decode(JsonData::ReadFile(path, problem).value_or(""), problem);
    EXPECT_TRUE(wav) << path << ": " << problem;
    if (!wav) return 0;
    clips_.push_back(std::move(*wav));
    return static_cast<Engine::ClipId>(clips_.size());
  }
  void PlayOneShot(Engine::ClipId clip, float volume, float pitch) override { Play(clip, volume, pitch, false); }
  Engine::VoiceId Play(Engine::ClipId clip, float volume, float pitch, bool loop) override {
    EXPECT_FLOAT_EQ(pitch, 1.0f) << "the mix below plays every sound as made";
    const Engine::WavData& wav = clips_.at(static_cast<size_t>(clip - 1));
    voices.push_back({wav.samples, wav.channels, loop, now(), 1e9, {{now(), volume}}});
    return static_cast<Engine::VoiceId>(voices.size());
  }
  void Stop(Engine::VoiceId voice) override {
    if (IsPlaying(voice)) at(voice).stopped = now();
  }
  bool IsPlaying(Engine::VoiceId voice) const override {
    if (voice <= 0 || voice > static_cast<Engine::VoiceId>(voices.size())) return false;
    const Voice& v = voices[static_cast<size_t>(voice - 1)];
    const double length =
        static_cast<double>(v.samples.size() / static_cast<size_t>(v.channels)) / Engine::Synth::kSampleRate;
    return now() < v.stopped && (v.loop || now() < v.started + length);
  }
  void SetVolume(Engine::VoiceId voice, float volume) override {
    if (IsPlaying(voice)) at(voice).volumes.emplace_back(now(), volume);
  }
  int playedCount() const override { return static_cast<int>(voices.size()); }

  /// The left channel of everything played, as the mixer adds it up, over `seconds` from the start.
  std::vector<double> Mix(double seconds) const {
    std::vector<double> out(static_cast<size_t>(seconds * Engine::Synth::kSampleRate));
    for (const Voice& v : voices) {
      const size_t frames = v.samples.size() / static_cast<size_t>(v.channels);
      const auto first = static_cast<size_t>(std::lround(v.started * Engine::Synth::kSampleRate));
      size_t change = 0;
      for (size_t i = first; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / Engine::Synth::kSampleRate;
        const size_t frame = i - first;
        if (t >= v.stopped || (frame >= frames && !v.loop)) break;
        while (change + 1 < v.volumes.size() && v.volumes[change + 1].first <= t) ++change;
        out[i] += v.samples[(frame % frames) * static_cast<size_t>(v.channels)] / 32767.0 * v.volumes[change].second;
      }
    }
    return out;
  }

  std::vector<Voice> voices;

 private:
  double now() const { return clock ? clock->realtimeSinceStartup : 0.0; }
  Voice& at(Engine::VoiceId voice) { return voices[static_cast<size_t>(voice - 1)]; }

  std::vector<Engine::WavData> clips_;
};

// Two grenades going off among every gun at its fastest, hits, a landing and thrusting players, through the
// game's own mixing: whatever meets, the sum stays within full scale, and a shot alone is not turned down.
TEST(GameSounds, TheLoudestMomentOfAMatchStaysWithinFullScale) {
  const auto folder = std::filesystem::temp_directory_path() / ("orvane-loudest-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  auto device = std::make_unique<MixingAudio>();
  MixingAudio& mixer = *device;
  Engine::ApplicationOptions options;
  options.audio = std::move(device);
  options.cacheDir = folder;
  GameApplication app(std::move(options));
  mixer.clock = &app.time();
  app.prefs().SetInt(StoredKeys::kSound, 1);
  GameAudio& audio = app.gameAudio();

  ASSERT_TRUE(audio.Play("shot-heavy"));
  ASSERT_EQ(mixer.voices.size(), 1u);
  EXPECT_FLOAT_EQ(mixer.voices[0].volumes[0].second, static_cast<float>(audio.bank().effectsGain()))
      << "the loudest gun alone plays at the mix's full gain";
  for (int i = 0; i < 60; ++i) app.Tick(1.0 / 60);  // it rings out
  EXPECT_DOUBLE_EQ(audio.limiterGain(), 1.0);

  const double start = app.time().realtimeSinceStartup;
  const std::map<int, std::vector<const char*>> frames = {
      {0, {"explosion", "shot-heavy", "shot-launcher", "shot-accelerator", "shot-rifle", "shot-smg", "hurt", "land",
           "grenade-bounce", "melee-hit"}},
      {1, {"shot-shotgun", "shot-sniper", "shot-pistol"}},
      {3, {"explosion", "shot-smg", "hurt"}},
      {5, {"shot-rifle", "shot-smg", "impact"}},
      {8, {"shot-smg", "shot-pistol", "explosion"}},
      {11, {"shot-rifle", "shot-shotgun", "hurt"}},
      {14, {"shot-smg", "shot-accelerator"}}};
  audio.StartLoop("thrust");
  audio.StartLoop("thrust");
  double lowest = 1.0;
  for (int frame = 0; frame < 90; ++frame) {
    if (const auto it = frames.find(frame); it != frames.end()) {
      for (const char* name : it->second) EXPECT_TRUE(audio.Play(name)) << name;
    }
    lowest = std::min(lowest, audio.limiterGain());
    app.Tick(1.0 / 60);
  }
  EXPECT_LT(lowest, 0.5) << "the moment is loud enough to need the limiter";

  const std::vector<double> mix = mixer.Mix(app.time().realtimeSinceStartup);
  double peak = 0.0, peakAlone = 0.0;
  for (size_t i = 0; i < mix.size(); ++i) {
    const double t = static_cast<double>(i) / Engine::Synth::kSampleRate;
    (t < start ? peakAlone : peak) = std::max(t < start ? peakAlone : peak, std::abs(mix[i]));
  }
  EXPECT_LE(peak, 1.0) << "the mix peaks at " << 20.0 * std::log10(peak) << " dBFS";
  EXPECT_GT(peak, 0.5) << "and is not squashed: " << 20.0 * std::log10(peak) << " dBFS";
  EXPECT_GT(peakAlone, 0.6) << "one loud shot plays out loud: " << 20.0 * std::log10(peakAlone) << " dBFS";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Orvane
