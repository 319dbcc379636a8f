#pragma once
// A music loop from JSON, checked field by field (see docs/architecture.md for the format).
#include <optional>
#include <string>

#include "engine/audio/synth/MusicTrack.h"
#include "engine/audio/synth/ParamReader.h"

namespace Engine::Synth {

class MusicReader {
 public:
  /// Longest loop made (seconds).
  static constexpr double kMaxSeconds = 120.0;

  /// Reads a track's fields from `reader`; the caller finishes it.
  static bool ReadTrack(ParamReader& reader, MusicTrack& out, std::string& error);
  /// "A4" is 440 Hz; a letter A to G, then # or b, then an octave 0 to 8. Nothing for anything else.
  static std::optional<double> NoteFrequency(const std::string& name);
  /// A pattern's steps: one token per step, separated by spaces ("|" may mark bars and counts as no step):
  /// "." rest, "-" holds the note before, "x" the instrument's own note, a note ("C#4") or a chord
  /// ("A3+C4+E4"), each optionally with ":velocity" (0 to 1). False with `problem` set on a bad token.
  static bool ParseSteps(const std::string& steps, double ownNote, Pattern& out, std::string& problem);
};

}  // namespace Engine::Synth
