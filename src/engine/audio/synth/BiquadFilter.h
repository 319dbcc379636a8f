#pragma once
// Second-order low, high or band pass (the audio EQ cookbook's forms), in transposed direct form II.
namespace Engine::Synth {

class BiquadFilter {
 public:
  enum class Kind { LowPass, HighPass, BandPass };

  BiquadFilter(Kind kind, double sampleRate) : kind_(kind), sampleRate_(sampleRate) {}

  /// `hz` is kept below the Nyquist frequency; `q` above 0.05. The state carries over, so a cutoff can move.
  void Set(double hz, double q);
  double Process(double x);

 private:
  Kind kind_;
  double sampleRate_;
  double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  double z1_ = 0.0, z2_ = 0.0;
};

}  // namespace Engine::Synth
