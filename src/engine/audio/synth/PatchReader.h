#pragma once
// Sound parameters from JSON, checked field by field (see docs/architecture.md for the format).
#include "engine/audio/synth/ParamReader.h"
#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

class PatchReader {
 public:
  /// How a voice is pitched: effects give frequencies in Hz, instruments ratios to the note they play.
  enum class Pitch { Absolute, NoteRatio };

  /// Reads a sound's own fields ("voices", "level", "echo", "reverb", "loop") from `reader`; the caller reads
  /// any others and finishes it.
  static bool ReadPatch(ParamReader& reader, SoundPatch& out, std::string& error);
  /// Reads the "voices" list of `reader`'s object (1 to kMaxVoices entries).
  static bool ReadVoices(ParamReader& reader, Pitch pitch, bool looping, std::vector<VoiceParams>& out,
                         std::string& error);
  static bool ReadEcho(ParamReader& reader, EchoParams& out, std::string& error);
  static bool ReadReverb(ParamReader& reader, ReverbParams& out, std::string& error);

  static constexpr int kMaxVoices = 16;
};

}  // namespace Engine::Synth
