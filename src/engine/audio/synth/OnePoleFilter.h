#pragma once
// First-order low or high pass: a gentle 6 dB per octave slope with no resonance.
namespace Engine::Synth {

class OnePoleFilter {
 public:
  OnePoleFilter(bool highPass, double sampleRate) : highPass_(highPass), sampleRate_(sampleRate) {}

  void Set(double hz);
  double Process(double x);

 private:
  bool highPass_;
  double sampleRate_;
  double a_ = 1.0;
  double low_ = 0.0;
};

}  // namespace Engine::Synth
