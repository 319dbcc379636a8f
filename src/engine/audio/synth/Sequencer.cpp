#include "engine/audio/synth/Sequencer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/synth/DelayLine.h"
#include "engine/audio/synth/Echo.h"
#include "engine/audio/synth/OnePoleFilter.h"
#include "engine/audio/synth/Reverb.h"
#include "engine/audio/synth/SampleBuffer.h"
#include "engine/audio/synth/Voice.h"

namespace Engine::Synth {

namespace {

// In samples of one voice, about 0.19 s of sound at 44.1 kHz: often enough to stop soon without
// reading the atomic for every sample.
constexpr size_t kCancelCheck = 8192;
// The right reverb's delays are this much longer than the left's, which decorrelates them into width.
constexpr int kStereoSpread = 23;

// Relaxed order is enough because no other data is read on the strength of the flag. A null
// pointer means the work cannot be cancelled.
bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// A row lasts as long as its longest pattern; an empty row takes no time.
int RowSteps(const MusicTrack& track, const std::vector<int>& row) {
  int steps = 0;
  for (int pattern : row) steps = std::max(steps, track.patterns[static_cast<size_t>(pattern)].steps);
  return steps;
}

struct Mix {
  std::vector<double> left, right, send;
  explicit Mix(size_t length) : left(length), right(length), send(length) {}
};

// The voice of `instrument` playing one frequency of `note`, as an effect voice: absolute pitch, held as long
// as the note lasts, louder or softer by velocity, noise seeded per note so repeated hits are not identical.
VoiceParams NoteVoice(const VoiceParams& base, double hz, double gateSeconds, double gain, uint32_t noteSeed) {
  VoiceParams v = base;
  // The base holds a ratio here: 2 on a 220 Hz note gives 440 Hz. A ratio of 0 stays 0, which
  // keeps white noise white.
  v.frequency = base.frequency * hz;
  v.frequencyEnd = base.frequencyEnd * hz;
  // Makes the release begin when the note ends: a 0.5 s gate with attack 0.01 and decay 0.1 holds
  // for 0.39 s. On a shorter note the hold is 0 and attack and decay still run in full.
  v.envelope.hold = std::max(0.0, gateSeconds - v.envelope.attack - v.envelope.decay);
  v.gain = base.gain * gain;
  v.seed = base.seed + noteSeed;
  return v;
}

// Adds one note's voices into the mix, wrapping at the loop's end; false when cancelled.
bool AddNote(const Instrument& instrument, const NoteEvent& note, size_t onset, double gateSeconds, uint32_t seed,
             double sampleRate, Mix& mix, const std::atomic<bool>* cancel) {
  const size_t length = mix.left.size();
  for (const VoiceParams& base : instrument.voices) {
    const double pan = std::clamp(instrument.pan + base.pan, -1.0, 1.0);
    // Equal-power panning: the squares of both gains always sum to 2. The centre gives 1 on each
    // side, and hard left gives 1.41 and 0.
    const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
    const double toLeft = std::cos(angle) * std::numbers::sqrt2;
    const double toRight = std::sin(angle) * std::numbers::sqrt2;
    for (double hz : note.frequencies) {
      Voice voice(NoteVoice(base, hz, gateSeconds, instrument.gain * note.velocity, seed), sampleRate);
      // The modulo brings a late voice start back inside the loop; the index below then wraps one
      // sample at a time.
      size_t at = (onset + static_cast<size_t>(std::lround(base.start * sampleRate))) % length;
      for (size_t i = 0; i < voice.length(); ++i) {
        if (i % kCancelCheck == 0 && Cancelled(cancel)) return false;
        const double x = voice.Next();
        mix.left[at] += x * toLeft;
        mix.right[at] += x * toRight;
        mix.send[at] += x * instrument.send;
        if (++at == length) at = 0;
      }
    }
  }
  return true;
}

bool AddSong(const MusicTrack& track, double sampleRate, Mix& mix, const std::atomic<bool>* cancel) {
  const double stepSamples = Sequencer::StepSamples(track, sampleRate);
  const auto onsetOf = [&](int step) {
    const double swing = step % 2 == 1 ? track.swing : 0.0;
    return static_cast<size_t>(std::lround((step + swing) * stepSamples)) % mix.left.size();
  };
  int rowStart = 0;
  uint32_t seed = 0;
  for (const std::vector<int>& row : track.song) {
    const int rowSteps = RowSteps(track, row);
    for (int index : row) {
      const Pattern& pattern = track.patterns[static_cast<size_t>(index)];
      const Instrument& instrument = track.instruments[static_cast<size_t>(pattern.instrument)];
      for (int repeat = 0; repeat < rowSteps; repeat += pattern.steps) {
        for (const NoteEvent& note : pattern.notes) {
          const double gate = note.length * stepSamples / sampleRate;
          if (!AddNote(instrument, note, onsetOf(rowStart + repeat + note.step), gate, ++seed, sampleRate, mix,
                       cancel)) {
            return false;
          }
        }
      }
    }
    rowStart += rowSteps;
  }
  return true;
}

// The echo repeats alternate between the sides (ping-pong); the reverb takes the sends and the repeats. A first
// pass over the end of the loop, as long as the effects' tails, fills them with what the loop's start follows.
void AddEffects(const MusicTrack& track, double sampleRate, const Mix& mix, std::vector<double>& out) {
  const size_t length = mix.left.size();
  const double tail = Echo::TailSeconds(track.echo) + Reverb::TailSeconds(track.reverb);
  // At most one whole loop, even if the tails last longer.
  const size_t warmUp = std::min(length, static_cast<size_t>(std::ceil(tail * sampleRate)));
  const bool echoes = track.echo.time > 0.0 && track.echo.mix > 0.0;
  DelayLine echoLeft(static_cast<size_t>(std::lround(track.echo.time * sampleRate)));
  DelayLine echoRight(static_cast<size_t>(std::lround(track.echo.time * sampleRate)));
  OnePoleFilter darken(false, sampleRate);
  // The cutoff falls from 12000 Hz at no damping to 1500 Hz at full; 0.3 gives about 6430 Hz.
  darken.Set(12000.0 * std::pow(0.125, std::clamp(track.echo.damping, 0.0, 1.0)));
  const bool reverberates = track.reverb.mix > 0.0;
  Reverb reverbLeft(track.reverb, sampleRate);
  Reverb reverbRight(track.reverb, sampleRate, kStereoSpread);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = pass == 0 ? length - warmUp : 0; i < length; ++i) {
      const double in = mix.send[i];
      double repeatLeft = 0.0, repeatRight = 0.0;
      if (echoes) {
        repeatLeft = echoLeft.Read();
        repeatRight = echoRight.Read();
        // The send enters only the left line and the right is fed what the left gives out, so
        // repeats go left, right, left. Feedback and darkening apply once per round, on the way
        // back.
        echoLeft.Write(in + darken.Process(repeatRight) * track.echo.feedback);
        echoRight.Write(repeatLeft);
      }
      double roomLeft = 0.0, roomRight = 0.0;
      if (reverberates) {
        const double into = in + 0.5 * (repeatLeft + repeatRight);
        roomLeft = reverbLeft.Process(into) * track.reverb.mix;
        roomRight = reverbRight.Process(into) * track.reverb.mix;
      }
      // The first pass only fills the delay lines and filters; adding it as well would double the
      // tails.
      if (pass == 1) {
        out[2 * i] += repeatLeft * track.echo.mix + roomLeft;
        out[2 * i + 1] += repeatRight * track.echo.mix + roomRight;
      }
    }
  }
}

}  // namespace

double Sequencer::StepSamples(const MusicTrack& track, double sampleRate) {
  // 120 beats a minute at 4 steps a beat gives 5512.5 samples.
  return sampleRate * 60.0 / (track.tempo * track.stepsPerBeat);
}

int Sequencer::SongSteps(const MusicTrack& track) {
  int steps = 0;
  for (const std::vector<int>& row : track.song) steps += RowSteps(track, row);
  return steps;
}

std::vector<double> Sequencer::Render(const MusicTrack& track, double sampleRate, const std::atomic<bool>* cancel) {
  // Rounded once for the whole song, so fractions of a step do not add up to drift.
  const auto length = static_cast<size_t>(std::lround(SongSteps(track) * StepSamples(track, sampleRate)));
  // The onset calculations take a remainder by this length, so zero must not get through.
  if (length == 0) return {};
  Mix mix(length);
  if (!AddSong(track, sampleRate, mix, cancel)) return {};
  std::vector<double> out(2 * length);
  for (size_t i = 0; i < length; ++i) {
    out[2 * i] = mix.left[i];
    out[2 * i + 1] = mix.right[i];
  }
  AddEffects(track, sampleRate, mix, out);
  // AddEffects does not look at the flag, so a cancel during it is caught here.
  if (Cancelled(cancel)) return {};
  // One scale for both channels together, which keeps the stereo balance.
  SampleBuffer::Normalise(out, track.level);
  return out;
}

}  // namespace Engine::Synth
