#pragma once
// The parameters of one synthesised sound effect: voices (oscillator or noise through an envelope, a filter and
// a drive) layered on top of each other, then an echo and a reverb. Plain data: read from JSON by PatchReader,
// rendered by EffectRenderer.
#include <cstdint>
#include <vector>

namespace Engine::Synth {

/// Every sound is made at the mixer's rate (SDL2_mixer's default), so nothing is resampled when it is loaded.
inline constexpr int kSampleRate = 44100;

enum class Waveform { Sine, Square, Saw, Triangle, Noise };
enum class NoiseColor { White, Pink, Brown };
enum class SweepCurve { Exponential, Linear };
enum class FilterType { None, LowPass, HighPass, BandPass, OnePoleLowPass, OnePoleHighPass };

/// Attack (linear rise), decay to the sustain level, hold at it, release to silence; seconds. `curve` shapes the
/// decay and release: 1 is a straight line, higher falls faster at first, as struck things do.
struct EnvelopeParams {
  double attack = 0.002;
  double decay = 0.1;
  double sustain = 0.0;
  double hold = 0.0;
  double release = 0.05;
  double curve = 2.0;

  double length() const { return attack + decay + hold + release; }
};

/// Cutoff (Hz) moves from `cutoff` to `cutoffEnd` over `time` seconds (0: the voice's whole length).
struct FilterParams {
  FilterType type = FilterType::None;
  double cutoff = 1000.0;
  double cutoffEnd = 1000.0;
  double q = 0.707;
  double time = 0.0;
};

/// A sine wobble of `depth` around the value at `rate` Hz (pitch: depth in semitones; amplitude: depth 0..1).
struct WobbleParams {
  double rate = 0.0;
  double depth = 0.0;
};

/// Frequency modulation of a sine carrier by a sine at `ratio` times its frequency, the index moving from
/// `index` to `indexEnd` over the voice: bells, metal, clicks.
struct FmParams {
  double ratio = 0.0;
  double index = 0.0;
  double indexEnd = 0.0;
};

struct VoiceParams {
  Waveform wave = Waveform::Sine;
  NoiseColor color = NoiseColor::White;
  /// Hz. For noise, a positive frequency holds each random value for one period (a grainy, pitched noise).
  double frequency = 0.0;
  double frequencyEnd = 0.0;
  /// Seconds over which the pitch moves to frequencyEnd (0: the voice's whole length).
  double sweep = 0.0;
  SweepCurve curve = SweepCurve::Exponential;
  double duty = 0.5;  ///< square only
  /// Semitone offsets stepped through every `arpeggioStep` seconds, over and over (empty: none).
  std::vector<double> arpeggio;
  double arpeggioStep = 0.05;
  WobbleParams vibrato;
  WobbleParams tremolo;
  FmParams fm;
  EnvelopeParams envelope;
  FilterParams filter;
  /// 0 clean; up to 1, a soft clip that grows harsher (tanh).
  double drive = 0.0;
  double gain = 1.0;
  /// Seconds after the sound starts.
  double start = 0.0;
  /// -1 left .. 1 right (music only; effects are mono).
  double pan = 0.0;
  uint32_t seed = 1;
};

struct EchoParams {
  double time = 0.0;      ///< seconds between repeats; 0 is no echo
  double feedback = 0.3;  ///< each repeat this much of the one before
  double mix = 0.0;
  double damping = 0.3;   ///< how much each repeat loses its highs (0..1)
};

struct ReverbParams {
  double size = 0.5;  ///< 0 a small room .. 1 a hall
  double damping = 0.5;
  double mix = 0.0;   ///< 0 is no reverb
};

/// A sound that repeats seamlessly (thrust): `length` seconds, its end crossfaded into its start over
/// `crossfade` seconds. Loops have no envelope: they sound until stopped.
struct LoopParams {
  double length = 0.0;  ///< 0: the sound does not loop
  double crossfade = 0.05;
};

struct SoundPatch {
  std::vector<VoiceParams> voices;
  EchoParams echo;
  ReverbParams reverb;
  LoopParams loop;
  /// The peak of the finished sound as a fraction of full scale: every sound is normalised to its level.
  double level = 0.7;

  bool loops() const { return loop.length > 0.0; }
};

}  // namespace Engine::Synth
