#pragma once
// Every sound a game can play, by name, from its parameter files: effects (one file) and music loops (another).
// An effect with variants is a group: "hurt" with three variants gives "hurt-1" to "hurt-3", and the group's
// name stands for one of them. Each entry carries a fingerprint of its parameters and of the synthesiser's
// version, which names its cached file.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/synth/MusicTrack.h"
#include "engine/audio/synth/SoundPatch.h"

namespace Engine {

struct SoundEntry {
  enum class Kind { Effect, Music };

  std::string name;
  Kind kind = Kind::Effect;
  Synth::SoundPatch effect;  ///< when an effect
  Synth::MusicTrack music;   ///< when music
  /// How many of this effect may sound at once; the oldest gives way.
  int maxVoices = 4;
  uint64_t key = 0;

  int channels() const { return kind == Kind::Music ? 2 : 1; }
  bool loops() const { return kind == Kind::Music || effect.loops(); }
  /// 16-bit PCM at Synth::kSampleRate, interleaved over channels(); empty when `cancel` was set.
  std::vector<int16_t> Synthesise(const std::atomic<bool>* cancel = nullptr) const;
};

/// How an effect fades with its distance from the listener: whole up to `near`, down to `quietest` of its
/// volume at `far` and beyond (world units).
struct Hearing {
  double near = 14.0;
  double far = 45.0;
  double quietest = 0.3;

  double Gain(double distance) const;
};

class SoundBank {
 public:
  /// Raised whenever the synthesiser makes different samples from the same parameters, so caches renew.
  static constexpr int kSynthVersion = 1;
  static constexpr size_t kMaxNameLength = 40;

  /// Adds the effects of an effects file: {"mix": {"effects": gain, "music": gain, "hearing": {"near": units,
  /// "far": units, "quietest": gain}}, "sounds": {name: sound}}.
  /// False, with `error` naming the sound and the field, on any fault; nothing is added then.
  bool AddEffects(const std::string& json, std::string& error);
  /// Adds the loops of a music file: {"music": {name: track}}; all or nothing, as AddEffects.
  bool AddMusic(const std::string& json, std::string& error);

  const SoundEntry* Find(std::string_view name) const;
  /// The variants a group's name stands for; null for any other name.
  const std::vector<std::string>* Variants(std::string_view name) const;
  const std::vector<SoundEntry>& entries() const { return entries_; }
  /// Volume every effect, and every music loop, is played at: the mix's headroom.
  double effectsGain() const { return effectsGain_; }
  double musicGain() const { return musicGain_; }
  const Hearing& hearing() const { return hearing_; }

  /// Lower-case letters, digits and single hyphens between them: names are also file names.
  static bool ValidName(std::string_view name);

 private:
  bool Add(std::vector<SoundEntry> entries, std::map<std::string, std::vector<std::string>, std::less<>> groups,
           std::string& error);

  std::vector<SoundEntry> entries_;
  std::map<std::string, size_t, std::less<>> byName_;
  std::map<std::string, std::vector<std::string>, std::less<>> groups_;
  double effectsGain_ = 0.8;
  double musicGain_ = 0.5;
  Hearing hearing_;
};

}  // namespace Engine
