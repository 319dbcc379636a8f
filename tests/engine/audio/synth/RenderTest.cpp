// Whole sounds: an effect and a music loop come out the same every time, at their level, with their echoes,
// sweeps and tails where the parameters put them, and loops that run on seamlessly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/synth/EffectRenderer.h"
#include "engine/audio/synth/MusicReader.h"
#include "engine/audio/synth/SampleBuffer.h"
#include "engine/audio/synth/Sequencer.h"

namespace Engine::Synth {
namespace {

constexpr double kRate = kSampleRate;

// Both ends of the sweep get the same frequency, so the pitch holds still until a caller
// overwrites frequencyEnd, as Shot does.
VoiceParams Tone(double hz, double decay) {
  VoiceParams v;
  v.wave = Waveform::Sine;
  v.frequency = v.frequencyEnd = hz;
  v.envelope = EnvelopeParams{.attack = 0.001, .decay = decay};
  return v;
}

// The loudest 5 ms around `seconds`.
double PeakNear(const std::vector<double>& x, double seconds, int channels = 1) {
  // The time is cut to a whole frame before it is multiplied by the channel count, so in a stereo
  // buffer the window starts on a left sample and covers both channels. At 44100 Hz, half is 110
  // frames.
  const auto centre = static_cast<size_t>(seconds * kRate) * static_cast<size_t>(channels);
  const size_t half = static_cast<size_t>(0.0025 * kRate) * static_cast<size_t>(channels);
  double peak = 0.0;
  // The indices are unsigned, so a window near the start is clamped to 0 instead of wrapping
  // round. A window wholly past the end of the buffer gives a peak of 0.
  for (size_t i = centre > half ? centre - half : 0; i < std::min(x.size(), centre + half); ++i) {
    peak = std::max(peak, std::abs(x[i]));
  }
  return peak;
}

int RisingZeroCrossings(const std::vector<double>& x, size_t from, size_t to) {
  int count = 0;
  // Each comparison adds 0 or 1. A sample of exactly zero ends a crossing and cannot begin
  // another, so none is counted twice. `to` may not exceed x.size().
  for (size_t i = from + 1; i < to; ++i) count += x[i - 1] < 0.0 && x[i] >= 0.0;
  return count;
}

// How much of a sine at `hz` the first 50 ms of the left channel hold (one bin of a Hann-windowed transform).
double ToneStrength(const std::vector<double>& stereo, double hz) {
  const auto n = static_cast<size_t>(0.05 * kRate);
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double window =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    const double w = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
    re += stereo[2 * i] * window * std::cos(w);
    im += stereo[2 * i] * window * std::sin(w);
  }
  return std::hypot(re, im);
}

// The largest jump between neighbouring frames of one channel, over the loop's end into its start too.
struct Jumps {
  double seam = 0.0;
  double inside = 0.0;
};
Jumps JumpsOf(const std::vector<double>& x, int channels) {
  Jumps j;
  // The buffer must hold at least one frame, because frames - 1 is unsigned and indexes the last
  // one below.
  const size_t frames = x.size() / static_cast<size_t>(channels);
  for (int c = 0; c < channels; ++c) {
    for (size_t i = 1; i < frames; ++i) {
      j.inside = std::max(j.inside, std::abs(x[i * channels + c] - x[(i - 1) * channels + c]));
    }
    j.seam = std::max(j.seam, std::abs(x[static_cast<size_t>(c)] - x[(frames - 1) * channels + c]));
  }
  return j;
}

// Tests reach into the layers by position: voices[0] is the noise, whose seed matters, and
// voices[1] is the falling sine. Keep that order when changing the patch.
SoundPatch Shot() {
  SoundPatch patch;
  VoiceParams crack;
  crack.wave = Waveform::Noise;
  crack.envelope = EnvelopeParams{.attack = 0.0005, .decay = 0.08};
  crack.filter = FilterParams{.type = FilterType::LowPass, .cutoff = 8000, .cutoffEnd = 1000};
  VoiceParams body = Tone(300, 0.1);
  body.frequencyEnd = 60;
  body.drive = 0.5;
  patch.voices = {crack, body};
  patch.reverb = ReverbParams{.size = 0.4, .mix = 0.2};
  patch.level = 0.6;
  return patch;
}

TEST(SynthEffect, TheSameParametersGiveTheSameSamples) {
  const auto a = EffectRenderer::Render(Shot());
  // The vectors are compared sample by sample with no tolerance, so even a difference in rounding
  // between two renders fails.
  EXPECT_EQ(a, EffectRenderer::Render(Shot()));
  SoundPatch reseeded = Shot();
  reseeded.voices[0].seed = 2;
  EXPECT_NE(a, EffectRenderer::Render(reseeded));
}

TEST(SynthEffect, PeaksExactlyAtItsLevel) {
  // The patch keeps its reverb, so the level has to hold for the finished mix and not just for the
  // summed voices.
  for (double level : {0.1, 0.6, 1.0}) {
    SoundPatch patch = Shot();
    patch.level = level;
    patch.voices[1].gain = 4.0;  // layers summing far beyond full scale still come out at the level
    EXPECT_NEAR(SampleBuffer::Peak(EffectRenderer::Render(patch)), level, 1e-12);
  }
}

TEST(SynthEffect, AnEchoRepeatsTheSoundAfterItsTime) {
  SoundPatch patch;
  patch.voices = {Tone(1000, 0.01)};
  const auto dry = EffectRenderer::Render(patch);
  // The first repeat comes at mix = 0.5 of the original, the second at mix * feedback = 0.25.
  // Damping is zero so that the repeats keep the tone's strength and these ratios hold.
  patch.echo = EchoParams{.time = 0.1, .feedback = 0.5, .mix = 0.5, .damping = 0.0};
  const auto wet = EffectRenderer::Render(patch);
  EXPECT_LT(dry.size(), static_cast<size_t>(0.05 * kRate)) << "a 10 ms blip and its trimmed tail";
  // Peaks are compared as ratios to the first blip, since the render sets the overall peak to the
  // patch's level. Each window sits 5 ms after its blip begins: 0.005, 0.105 and 0.205 s.
  const double first = PeakNear(wet, 0.005);
  EXPECT_NEAR(PeakNear(wet, 0.105) / first, 0.5, 0.05);
  EXPECT_NEAR(PeakNear(wet, 0.205) / first, 0.25, 0.05);
  EXPECT_LT(PeakNear(wet, 0.155), 0.01 * first) << "silence between the repeats";
}

TEST(SynthEffect, AReverbLeavesATailThatFadesOut) {
  SoundPatch patch;
  patch.voices = {Tone(600, 0.02)};
  const auto dry = EffectRenderer::Render(patch);
  patch.reverb = ReverbParams{.size = 0.7, .damping = 0.3, .mix = 0.5};
  const auto wet = EffectRenderer::Render(patch);
  EXPECT_GT(wet.size(), dry.size() + static_cast<size_t>(0.5 * kRate));
  // The dry tone decays in 20 ms, so whatever sounds at 0.3 s comes from the reverb.
  EXPECT_GT(PeakNear(wet, 0.3), 0.01);
  EXPECT_DOUBLE_EQ(wet.back(), 0.0) << "faded out, so it ends without a click";
}

TEST(SynthEffect, APitchSweepFallsFromItsStartToItsEnd) {
  SoundPatch patch;
  VoiceParams v = Tone(2000, 1.0);
  // Tone's decay is replaced by a flat second at full level, so that both counting windows below
  // see a steady wave and the crossings depend on pitch alone.
  v.envelope = EnvelopeParams{.attack = 0.001, .decay = 0.0, .sustain = 1.0, .hold = 1.0, .release = 0.001};
  v.frequencyEnd = 200;
  v.sweep = 0.5;
  patch.voices = {v};
  const auto x = EffectRenderer::Render(patch);
  // A steady 2000 Hz would cross 200 times in this tenth of a second. The falling pitch gives 2000
  // * (1 - 0.631) / 4.605, about 160.
  const auto tenth = static_cast<size_t>(kRate / 10);
  // Exponentially from 2000 to 200 Hz in 0.5 s: the first tenth of a second holds the integral of the pitch.
  EXPECT_NEAR(RisingZeroCrossings(x, 0, tenth), 2000 * (1 - std::pow(0.1, 0.2)) / (2 * std::log(10.0)), 3);
  EXPECT_NEAR(RisingZeroCrossings(x, 6 * tenth, 7 * tenth), 20, 1) << "after the sweep: 200 Hz";
}

TEST(SynthEffect, ALoopIsItsLengthAndRunsOnSeamlessly) {
  SoundPatch patch;
  VoiceParams noise;
  // Brown noise behind a low-pass moves in small steps, so a bad join would stand out. In white
  // noise, the ordinary jumps between samples are as large as a cut.
  noise.wave = Waveform::Noise;
  noise.color = NoiseColor::Brown;
  noise.filter = FilterParams{.type = FilterType::LowPass, .cutoff = 800};
  // 55 Hz makes 27.5 cycles in the 0.5 s loop, so a plain cut would join the hum half a cycle out
  // of phase. The crossfade has to hide that.
  VoiceParams hum = Tone(55, 0.0);
  hum.gain = 0.3;
  patch.voices = {noise, hum};
  patch.loop = LoopParams{.length = 0.5, .crossfade = 0.1};
  const auto x = EffectRenderer::Render(patch);
  // The crossfade does not lengthen or shorten the result, which has exactly the 22050 samples of
  // the loop length.
  ASSERT_EQ(x.size(), static_cast<size_t>(0.5 * kRate));
  const Jumps jumps = JumpsOf(x, 1);
  EXPECT_LT(jumps.seam, jumps.inside) << "the end runs into the start as any sample into the next";
  EXPECT_GT(PeakNear(x, 0.49), 0.05) << "a loop does not fade out";
}

TEST(SynthEffect, ACancelledRenderGivesNothing) {
  std::atomic<bool> cancel{true};
  // The flag is already set when the render starts, and the result is an empty buffer, not a
  // partial one.
  EXPECT_TRUE(EffectRenderer::Render(Shot(), kRate, &cancel).empty());
}

// A click instrument: short enough that each note stands apart.
Instrument Click() {
  Instrument click;
  VoiceParams v = Tone(1.0, 0.01);  // a ratio of the note's frequency
  click.voices = {v};
  return click;
}

MusicTrack Track(const std::vector<std::string>& patterns, double tempo = 120.0) {
  MusicTrack track;
  track.tempo = tempo;
  track.instruments = {Click()};
  std::vector<int> row;
  for (const std::string& steps : patterns) {
    Pattern pattern;
    std::string problem;
    // An ASSERT cannot be used in a function that returns a value. A step string that fails to
    // parse is therefore reported, but the track is still built and rendered.
    EXPECT_TRUE(MusicReader::ParseSteps(steps, 440.0, pattern, problem)) << problem;
    // The index is taken before the pattern is pushed, so it is the one the pattern is about to
    // get. The song ends up with a single row that lists every pattern.
    row.push_back(static_cast<int>(track.patterns.size()));
    track.patterns.push_back(pattern);
  }
  track.song = {row};
  return track;
}

TEST(SynthMusic, NotesStartOnTheirStepsAndTheLoopIsTheSongLong) {
  const MusicTrack track = Track({"x . . . x . x ."});  // 120 bpm, 4 steps a beat: 0.125 s a step
  const auto x = Sequencer::Render(track);
  // Eight steps of 0.125 s make one second: 44100 frames, doubled for the two channels.
  ASSERT_EQ(x.size(), 2u * static_cast<size_t>(8 * 0.125 * kRate));
  for (double at : {0.0, 0.5, 0.75}) EXPECT_GT(PeakNear(x, at + 0.002, 2), 0.5) << "a note at " << at;
  for (double at : {0.25, 0.375, 0.625, 0.875}) EXPECT_LT(PeakNear(x, at + 0.002, 2), 0.01) << "a rest at " << at;
}

TEST(SynthMusic, SwingDelaysEverySecondStep) {
  MusicTrack track = Track({". x . ."});
  // The delay is a fraction of a step: 0.4 * 0.125 s moves the second step from 0.125 s to 0.175
  // s.
  track.swing = 0.4;
  const auto x = Sequencer::Render(track);
  EXPECT_LT(PeakNear(x, 0.125 + 0.002, 2), 0.01);
  EXPECT_GT(PeakNear(x, 0.125 * 1.4 + 0.002, 2), 0.5);
}

TEST(SynthMusic, ANoteRingingPastTheEndSoundsAtTheStartAndTheLoopIsSeamless) {
  MusicTrack track = Track({". . . x"});
  // The last step starts at 0.375 s in a loop of 0.5 s. A 0.3 s decay carries the note about 0.175
  // s past the end, and that part has to be folded into the start. The first echo, due at 0.575 s,
  // wraps round as well.
  track.instruments[0].voices[0].envelope = EnvelopeParams{.attack = 0.001, .decay = 0.3};
  track.instruments[0].send = 0.5;
  track.echo = EchoParams{.time = 0.2, .feedback = 0.4, .mix = 0.4};
  track.reverb = ReverbParams{.size = 0.5, .mix = 0.3};
  const auto x = Sequencer::Render(track);
  EXPECT_GT(PeakNear(x, 0.01, 2), 0.1) << "the last step's note rings on into the first";
  const Jumps jumps = JumpsOf(x, 2);
  EXPECT_LT(jumps.seam, jumps.inside);
  EXPECT_EQ(x, Sequencer::Render(track)) << "deterministic";
}

TEST(SynthMusic, ChordsPlayEveryNoteAndPanningMovesAnInstrument) {
  // The track is taken by value and the altered copy returned. The longer decay keeps the notes
  // sounding through the 50 ms that ToneStrength measures, where Click's 10 ms would have died
  // away.
  const auto ringing = [](MusicTrack track) {
    track.instruments[0].voices[0].envelope.decay = 0.2;
    return track;
  };
  MusicTrack track = ringing(Track({"A4+E5 . . ."}));
  track.instruments[0].pan = -1.0;
  const auto x = Sequencer::Render(track);
  double left = 0.0, right = 0.0;
  for (size_t i = 0; i < x.size(); i += 2) {
    left = std::max(left, std::abs(x[i]));
    right = std::max(right, std::abs(x[i + 1]));
  }
  EXPECT_GT(left, 0.5);
  EXPECT_LT(right, 1e-9);
  // This track is not panned, which does no harm: each render is compared only with its own 440 Hz
  // strength, so a difference in left-channel level cancels out.
  const auto single = Sequencer::Render(ringing(Track({"A4 . . ."})));
  const double e5 = 659.26;
  EXPECT_GT(ToneStrength(x, e5), 0.5 * ToneStrength(x, 440.0)) << "the chord's upper note sounds";
  EXPECT_LT(ToneStrength(single, e5), 0.1 * ToneStrength(single, 440.0)) << "a single note has none of it";
}

}  // namespace
}  // namespace Engine::Synth
