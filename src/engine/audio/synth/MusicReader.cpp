/*
 * Builds a MusicTrack from JSON in order of dependence: instruments, then the patterns that name
 * them, then the song rows that name patterns. Names live only in two maps during the read; the
 * track itself keeps indices into its vectors. Step text is turned into notes with frequencies in
 * Hz along the way. The first problem ends the read with a message, and what was filled in by then
 * stays in the output, so a track is complete only when ReadTrack returns true.
 */
#include "engine/audio/synth/MusicReader.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/audio/synth/PatchReader.h"
#include "engine/audio/synth/Sequencer.h"

namespace Engine::Synth {

namespace {

using Json = ParamReader::Json;
constexpr int kMaxSteps = 256;
constexpr size_t kMaxRows = 256;

// What a pattern needs from the instrument it names: its place in the track, and the pitch for
// steps that give none.
struct NamedInstrument {
  int index;
  double note;  ///< Hz that "x" plays
};

bool ReadInstruments(ParamReader& track, MusicTrack& out, std::map<std::string, NamedInstrument>& names,
                     std::string& error) {
  const Json* object = track.Object("instruments");
  if (!track.ok()) return false;
  if (!object || object->empty()) return track.Fail("\"instruments\" must name at least one instrument");
  for (const auto& [name, entry] : object->items()) {
    ParamReader r(entry, track.context() + " instrument \"" + name + "\"", error);
    Instrument instrument;
    std::string note = "C4";
    r.Number("gain", instrument.gain, 0.0, 4.0)
        .Number("pan", instrument.pan, -1.0, 1.0)
        .Number("send", instrument.send, 0.0, 1.0)
        .Text("note", note);
    const std::optional<double> hz = MusicReader::NoteFrequency(note);
    // Skipped when an earlier field has failed, since that error is already recorded and Finish
    // below returns false for it.
    if (r.ok() && !hz) return r.Fail("\"note\" must be a note such as \"C4\", not \"" + note + "\"");
    // Finish comes last because it rejects any field not read by then. It also fails if the reader
    // has failed, so the *hz below is reached only with a parsed note.
    if (!PatchReader::ReadVoices(r, PatchReader::Pitch::NoteRatio, false, instrument.voices, error) || !r.Finish()) {
      return false;
    }
    // The size before the push is the index the new instrument will get.
    names[name] = {static_cast<int>(out.instruments.size()), *hz};
    out.instruments.push_back(std::move(instrument));
  }
  return true;
}

// Resolves each pattern's instrument by name and hands ParseSteps that instrument's own note.
// Finish runs before the lookup, so an unknown field is reported ahead of an unknown instrument.
bool ReadPatterns(ParamReader& track, const std::map<std::string, NamedInstrument>& instruments, MusicTrack& out,
                  std::map<std::string, int>& names, std::string& error) {
  const Json* object = track.Object("patterns");
  if (!track.ok()) return false;
  if (!object || object->empty()) return track.Fail("\"patterns\" must name at least one pattern");
  for (const auto& [name, entry] : object->items()) {
    ParamReader r(entry, track.context() + " pattern \"" + name + "\"", error);
    std::string instrument, steps;
    r.Text("instrument", instrument).Text("steps", steps);
    if (!r.Finish()) return false;
    const auto it = instruments.find(instrument);
    if (it == instruments.end()) return r.Fail("no instrument is called \"" + instrument + "\"");
    Pattern pattern;
    pattern.instrument = it->second.index;
    std::string problem;
    if (!MusicReader::ParseSteps(steps, it->second.note, pattern, problem)) return r.Fail(problem);
    names[name] = static_cast<int>(out.patterns.size());
    out.patterns.push_back(std::move(pattern));
  }
  return true;
}

// Turns rows of pattern names into rows of indices. It relies on every pattern having at least one
// step, which ParseSteps ensures, because the fit check divides by the step count.
bool ReadSong(ParamReader& track, const std::map<std::string, int>& patterns, MusicTrack& out) {
  const Json* song = track.Value("song");
  if (!track.ok()) return false;
  if (!song || !song->is_array() || song->empty() || song->size() > kMaxRows) {
    return track.Fail("\"song\" must be a list of 1 to " + std::to_string(kMaxRows) + " rows");
  }
  for (const Json& entry : *song) {
    const std::string row = "song row " + std::to_string(out.song.size() + 1);
    if (!entry.is_array() || entry.empty()) return track.Fail(row + " must be a list of pattern names");
    std::vector<int> indices;
    int longest = 0;
    for (const Json& name : entry) {
      // An entry that is not a string takes the same path as an unknown name, so get is never
      // called on the wrong type.
      const auto it = name.is_string() ? patterns.find(name.get<std::string>()) : patterns.end();
      if (it == patterns.end()) return track.Fail(row + ": no pattern is called " + name.dump());
      indices.push_back(it->second);
      longest = std::max(longest, out.patterns[static_cast<size_t>(it->second)].steps);
    }
    // A second pass, because the longest pattern is known only once the whole row is read.
    // Patterns of 16 and 4 steps fit together; 16 and 6 do not, as 16 % 6 leaves 4.
    for (int index : indices) {
      if (longest % out.patterns[static_cast<size_t>(index)].steps != 0) {
        return track.Fail(row + ": a pattern of " + std::to_string(out.patterns[static_cast<size_t>(index)].steps) +
                          " steps does not fit a whole number of times into the row's " + std::to_string(longest));
      }
    }
    out.song.push_back(std::move(indices));
  }
  return true;
}

std::optional<double> ParseVelocity(const std::string& text) {
  double value = 0.0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "0.5x", and the negated range test also refuses
  // NaN, for which both comparisons are false.
  if (status != std::errc() || end != text.data() + text.size() || !(value > 0.0 && value <= 1.0)) return std::nullopt;
  return value;
}

}  // namespace

// Goes through the MIDI note number, where A4 is 69. "C#4" gives semitone 1, number 12 * 5 + 1 =
// 61 and so 440 * 2^(-8/12), about 277.2 Hz. "Cb4" gives semitone -1 and number 59, the same pitch
// as "B3".
std::optional<double> MusicReader::NoteFrequency(const std::string& name) {
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
  int semitone = kSemitones[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
  // The octave digit must be the last character. For "C#" `at` is already 2, so the length test
  // fails before a digit is looked for.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return std::nullopt;
  const int midi = 12 * (name[at] - '0' + 1) + semitone;
  return 440.0 * std::exp2((midi - 69) / 12.0);
}

// Walks the tokens with a step counter that "|" does not advance. "C4 - - ." gives one note at
// step 0 with length 3, in a pattern of 4 steps. Notes are cleared on entry, but `steps` is set
// only on success, and the pattern's instrument is left to the caller.
bool MusicReader::ParseSteps(const std::string& steps, double ownNote, Pattern& out, std::string& problem) {
  std::istringstream tokens(steps);
  std::string token;
  int step = 0;
  int held = -1;  // index of the note a "-" lengthens
  out.notes.clear();
  while (tokens >> token) {
    if (token == "|") continue;
    const std::string where = "step " + std::to_string(step + 1) + " (\"" + token + "\")";
    // Tested before the token is used, so 256 steps pass and the 257th fails; a closing "|" after
    // the last step is still accepted.
    if (step == kMaxSteps) {
      problem = "a pattern has at most " + std::to_string(kMaxSteps) + " steps";
      return false;
    }
    if (token == ".") {
      // A rest ends the note, so a "-" straight after it is an error.
      held = -1;
    } else if (token == "-") {
      if (held < 0) {
        problem = where + ": \"-\" holds a note, but none sounds before it";
        return false;
      }
      ++out.notes[static_cast<size_t>(held)].length;
    } else {
      NoteEvent note;
      note.step = step;
      std::string body = token;
      // The velocity belongs to the whole token: "A3+C4:0.5" is one event with two frequencies and
      // a velocity of 0.5.
      if (const size_t colon = token.find(':'); colon != std::string::npos) {
        const std::optional<double> velocity = ParseVelocity(token.substr(colon + 1));
        if (!velocity) {
          problem = where + ": the velocity after \":\" must be above 0 and at most 1";
          return false;
        }
        note.velocity = *velocity;
        body = token.substr(0, colon);
      }
      std::istringstream chord(body);
      std::string name;
      while (std::getline(chord, name, '+')) {
        const std::optional<double> hz = name == "x" ? std::optional<double>(ownNote) : NoteFrequency(name);
        if (!hz) {
          problem = where + ": \"" + name + "\" is not a note (C0 to B8, with # or b), \"x\", \".\" or \"-\"";
          return false;
        }
        note.frequencies.push_back(*hz);
      }
      // With nothing before the colon, as in ":0.5", the chord loop never runs and this catches
      // it.
      if (note.frequencies.empty()) {
        problem = where + ": no note";
        return false;
      }
      out.notes.push_back(std::move(note));
      // Held as an index, not a pointer, because later pushes may move the notes.
      held = static_cast<int>(out.notes.size()) - 1;
    }
    ++step;
  }
  if (step == 0) {
    problem = "\"steps\" has no steps";
    return false;
  }
  out.steps = step;
  return true;
}

// Fields missing from the JSON keep the values `out` came with. The chain stops at the first
// reader that fails, so each later one can rely on what the earlier ones filled in.
bool MusicReader::ReadTrack(ParamReader& reader, MusicTrack& out, std::string& error) {
  reader.Number("tempo", out.tempo, 30.0, 300.0)
      .Integer("stepsPerBeat", out.stepsPerBeat, 1, 8)
      .Number("swing", out.swing, 0.0, 0.5)
      .Number("level", out.level, 0.01, 1.0);
  std::map<std::string, NamedInstrument> instruments;
  std::map<std::string, int> patterns;
  if (!reader.ok() || !ReadInstruments(reader, out, instruments, error) ||
      !ReadPatterns(reader, instruments, out, patterns, error) || !ReadSong(reader, patterns, out) ||
      !PatchReader::ReadEcho(reader, out.echo, error) || !PatchReader::ReadReverb(reader, out.reverb, error)) {
    return false;
  }
  // The length depends on tempo, steps per beat and the finished song, so it can be checked only
  // here. At 100 beats a minute and 4 steps a beat a step is 0.15 s, which puts the limit at about
  // 800 steps.
  const double seconds = Sequencer::SongSteps(out) * Sequencer::StepSamples(out, kSampleRate) / kSampleRate;
  if (seconds > kMaxSeconds) {
    return reader.Fail("the song lasts " + std::to_string(static_cast<int>(seconds)) + " s, more than the " +
                       std::to_string(static_cast<int>(kMaxSeconds)) + " s a loop may");
  }
  return true;
}

}  // namespace Engine::Synth
