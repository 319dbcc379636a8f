#pragma once
// The parameters of a music loop: instruments (voices like an effect's, pitched by the notes they play),
// patterns of steps, and a song of rows, each row playing several patterns at once. Read from JSON by
// MusicReader, rendered by Sequencer.
#include <vector>

#include "engine/audio/synth/SoundPatch.h"

namespace Engine::Synth {

struct Instrument {
  /// Each voice's frequency and frequencyEnd are ratios to the note's frequency; its envelope's hold is the
  /// note's length less attack and decay.
  std::vector<VoiceParams> voices;
  double gain = 1.0;
  double pan = 0.0;   ///< -1 left .. 1 right
  double send = 0.0;  ///< how much goes to the echo and the reverb
};

struct NoteEvent {
  int step = 0;    ///< within its pattern
  int length = 1;  ///< steps
  std::vector<double> frequencies;  ///< Hz; several make a chord
  double velocity = 1.0;
};

struct Pattern {
  int instrument = 0;  ///< index into MusicTrack::instruments
  int steps = 16;
  std::vector<NoteEvent> notes;
};

struct MusicTrack {
  double tempo = 100.0;  ///< beats per minute
  int stepsPerBeat = 4;
  /// Every second step comes this fraction of a step late.
  double swing = 0.0;
  std::vector<Instrument> instruments;
  std::vector<Pattern> patterns;
  /// Rows in order, each the patterns (indices) that play together; a row lasts as long as its longest pattern
  /// and shorter ones repeat within it.
  std::vector<std::vector<int>> song;
  EchoParams echo;
  ReverbParams reverb;
  double level = 0.8;
};

}  // namespace Engine::Synth
