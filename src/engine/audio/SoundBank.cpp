#include "engine/audio/SoundBank.h"

#include <nlohmann/json.hpp>

#include "engine/audio/Fnv1a.h"
#include "engine/audio/synth/EffectRenderer.h"
#include "engine/audio/synth/MusicReader.h"
#include "engine/audio/synth/ParamReader.h"
#include "engine/audio/synth/PatchReader.h"
#include "engine/audio/synth/SampleBuffer.h"
#include "engine/audio/synth/Sequencer.h"

namespace Engine {

namespace {

using Json = nlohmann::json;
using Synth::ParamReader;
constexpr size_t kMaxVariants = 16;

std::optional<Json> ParseRoot(const std::string& text, std::string& error) {
  // Exceptions are turned off, so malformed text comes back as a discarded value, which must be
  // tested before anything reads it.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "expected an object at the top";
    return std::nullopt;
  }
  return root;
}

// The parameters are hashed as the parsed JSON prints, with object keys sorted, so reformatting or
// reordering a file's fields keeps the key. The sample rate is included because cached samples
// only suit the rate they were made for.
uint64_t Key(const std::string& kind, const Json& params, const std::string& variant = "") {
  return Fnv1a()
      .Add("orvane-synth " + std::to_string(SoundBank::kSynthVersion) + " " + std::to_string(Synth::kSampleRate))
      .Add(kind)
      .Add(params.dump())
      .Add(variant)
      .value();
}

void Repitch(Synth::SoundPatch& patch, double pitch, uint32_t seed) {
  for (Synth::VoiceParams& voice : patch.voices) {
    voice.frequency *= pitch;
    voice.frequencyEnd *= pitch;
    // Cutoffs stop at 20000 while frequencies are not capped: a cutoff of 12000 at pitch 2 would
    // be 24000 and becomes 20000.
    voice.filter.cutoff = std::min(voice.filter.cutoff * pitch, 20000.0);
    voice.filter.cutoffEnd = std::min(voice.filter.cutoffEnd * pitch, 20000.0);
    voice.seed += seed;
  }
}

// A sound's variants: each the sound at another pitch (its frequencies and cutoffs scaled), with its noise
// seeded afresh, at its own level if it gives one.
bool ReadVariants(ParamReader& reader, const SoundEntry& base, const Json& params, std::vector<SoundEntry>& out,
                  std::string& error) {
  const Json* variants = reader.Value("variants");
  if (!variants) return reader.ok();
  if (!variants->is_array() || variants->size() < 2 || variants->size() > kMaxVariants) {
    return reader.Fail("\"variants\" must be a list of 2 to " + std::to_string(kMaxVariants) + " variants");
  }
  for (size_t i = 0; i < variants->size(); ++i) {
    // The copy carries what was already read for the base, maxVoices included, so the caller must
    // read that before it asks for variants.
    SoundEntry entry = base;
    entry.name = base.name + "-" + std::to_string(i + 1);
    double pitch = 1.0;
    uint32_t seed = 0;
    ParamReader r((*variants)[i], reader.context() + " variant " + std::to_string(i + 1), error);
    r.Number("pitch", pitch, 0.25, 4.0).Unsigned("seed", seed).Number("level", entry.effect.level, 0.01, 1.0);
    if (!r.Finish()) return false;
    Repitch(entry.effect, pitch, seed);
    // The hash takes in the whole sound, its variant list included, so editing one variant renews
    // the keys of its siblings too. The index sets apart two variants written alike.
    entry.key = Key("effect", params, (*variants)[i].dump() + "#" + std::to_string(i));
    out.push_back(std::move(entry));
  }
  return true;
}

}  // namespace

std::vector<int16_t> SoundEntry::Synthesise(const std::atomic<bool>* cancel) const {
  const std::vector<double> samples =
      kind == Kind::Music ? Synth::Sequencer::Render(music, Synth::kSampleRate, cancel)
                          : Synth::EffectRenderer::Render(effect, Synth::kSampleRate, cancel);
  return Synth::SampleBuffer::ToPcm16(samples);
}

bool SoundBank::ValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.front() == '-' || name.back() == '-') return false;
  char previous = 0;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter && !(c == '-' && previous != '-')) return false;
    previous = c;
  }
  return true;
}

double Hearing::Gain(double distance) const {
  // Written as a negation so that a NaN distance also gives full volume. When near equals far, one
  // of the first two returns is taken, so the division below never sees zero.
  if (!(distance > near)) return 1.0;
  if (distance >= far) return quietest;
  // With near 14, far 45 and quietest 0.3, a distance of 29.5 is halfway: 1 - 0.7 * 15.5 / 31 =
  // 0.65.
  return 1.0 - (1.0 - quietest) * (distance - near) / (far - near);
}

bool SoundBank::AddEffects(const std::string& text, std::string& error) {
  const std::optional<Json> root = ParseRoot(text, error);
  if (!root) return false;
  ParamReader top(*root, "sounds", error);
  // The mix is read into copies and written back only after Add has accepted the names, so a fault
  // further on changes nothing. A file with no mix keeps the current settings.
  double effectsGain = effectsGain_, musicGain = musicGain_;
  Hearing hearing = hearing_;
  if (const Json* mix = top.Object("mix")) {
    ParamReader r(*mix, "mix", error);
    r.Number("effects", effectsGain, 0.0, 1.0).Number("music", musicGain, 0.0, 1.0);
    if (const Json* fade = r.Object("hearing")) {
      ParamReader h(*fade, "mix's hearing", error);
      h.Number("near", hearing.near, 0.0, 1e4)
          .Number("far", hearing.far, 0.0, 1e4)
          .Number("quietest", hearing.quietest, 0.0, 1.0);
      if (!h.Finish()) return false;
      if (hearing.far < hearing.near) return h.Fail("\"far\" must not be nearer than \"near\"");
    }
    if (!r.Finish()) return false;
  }
  const Json* sounds = top.Object("sounds");
  if (!top.Finish()) return false;
  if (!sounds || sounds->empty()) return top.Fail("\"sounds\" must name at least one sound");
  std::vector<SoundEntry> entries;
  std::map<std::string, std::vector<std::string>, std::less<>> groups;
  for (const auto& [name, params] : sounds->items()) {
    ParamReader r(params, "sound \"" + name + "\"", error);
    if (!ValidName(name)) return r.Fail("a name is lower-case letters and digits, with single hyphens between");
    SoundEntry entry;
    entry.name = name;
    entry.key = Key("effect", params);
    if (!Synth::PatchReader::ReadPatch(r, entry.effect, error)) return false;
    r.Integer("maxVoices", entry.maxVoices, 1, 16);
    std::vector<SoundEntry> variants;
    if (!ReadVariants(r, entry, params, variants, error) || !r.Finish()) return false;
    if (variants.empty()) {
      entries.push_back(std::move(entry));
      continue;
    }
    // The base entry itself is dropped here, so Find gives null for a group's name and only
    // Variants knows it.
    std::vector<std::string>& group = groups[name];
    for (SoundEntry& variant : variants) {
      group.push_back(variant.name);
      entries.push_back(std::move(variant));
    }
  }
  if (!Add(std::move(entries), std::move(groups), error)) return false;
  effectsGain_ = effectsGain;
  musicGain_ = musicGain;
  hearing_ = hearing;
  return true;
}

bool SoundBank::AddMusic(const std::string& text, std::string& error) {
  const std::optional<Json> root = ParseRoot(text, error);
  if (!root) return false;
  ParamReader top(*root, "music", error);
  const Json* tracks = top.Object("music");
  if (!top.Finish()) return false;
  if (!tracks || tracks->empty()) return top.Fail("\"music\" must name at least one loop");
  std::vector<SoundEntry> entries;
  for (const auto& [name, params] : tracks->items()) {
    ParamReader r(params, "music \"" + name + "\"", error);
    if (!ValidName(name)) return r.Fail("a name is lower-case letters and digits, with single hyphens between");
    SoundEntry entry;
    entry.name = name;
    entry.kind = SoundEntry::Kind::Music;
    entry.maxVoices = 1;
    entry.key = Key("music", params);
    if (!Synth::MusicReader::ReadTrack(r, entry.music, error) || !r.Finish()) return false;
    entries.push_back(std::move(entry));
  }
  return Add(std::move(entries), {}, error);
}

bool SoundBank::Add(std::vector<SoundEntry> entries,
                    std::map<std::string, std::vector<std::string>, std::less<>> groups, std::string& error) {
  std::map<std::string, size_t, std::less<>> names = byName_;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!names.emplace(entries[i].name, entries_.size() + i).second || groups_.contains(entries[i].name)) {
      error = "sound \"" + entries[i].name + "\" is defined twice";
      return false;
    }
  }
  for (const auto& [group, members] : groups) {
    if (names.contains(group) || groups_.contains(group)) {
      error = "sound \"" + group + "\" is defined twice";
      return false;
    }
  }
  byName_ = std::move(names);
  for (SoundEntry& entry : entries) entries_.push_back(std::move(entry));
  groups_.merge(groups);
  return true;
}

// The pointer refers into a vector, so a later AddEffects or AddMusic can invalidate it; load the
// files before other code holds on to entries.
const SoundEntry* SoundBank::Find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &entries_[it->second];
}

const std::vector<std::string>* SoundBank::Variants(std::string_view name) const {
  const auto it = groups_.find(name);
  return it == groups_.end() ? nullptr : &it->second;
}

}  // namespace Engine
