// The synthesiser's parts, each against what it is for: pitch, shape over time, what a filter lets through,
// seeded noise.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "engine/audio/synth/BiquadFilter.h"
#include "engine/audio/synth/Envelope.h"
#include "engine/audio/synth/NoiseGenerator.h"
#include "engine/audio/synth/OnePoleFilter.h"
#include "engine/audio/synth/Oscillator.h"

namespace Engine::Synth {
namespace {

constexpr double kRate = kSampleRate;

// Each cycle of these waves rises through zero once, so over one second the count is the frequency
// in hertz. It can be one off, depending on where the wave starts and stops.
int RisingZeroCrossings(const std::vector<double>& x) {
  int count = 0;
  for (size_t i = 1; i < x.size(); ++i) count += x[i - 1] < 0.0 && x[i] >= 0.0;
  return count;
}

struct WaveCase {
  Waveform wave;
  const char* name;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WaveCase. Failures then show the name and not the raw bytes of the struct.
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class SynthOscillator : public ::testing::TestWithParam<WaveCase> {};

TEST_P(SynthOscillator, PlaysItsFrequencyAtFullScale) {
  Oscillator oscillator(GetParam().wave, 0.5, kRate);
  std::vector<double> second(kSampleRate);
  // The frequency is passed with every sample, so the oscillator has to carry its phase from one
  // call to the next. At 44100 Hz, 441 Hz is 100 samples a cycle, fine enough for a sample to land
  // close to each wave's peak.
  for (double& x : second) x = oscillator.Next(441.0);
  EXPECT_NEAR(RisingZeroCrossings(second), 441, 1);
  double peak = 0.0;
  for (double x : second) peak = std::max(peak, std::abs(x));
  EXPECT_GT(peak, 0.95);
  EXPECT_LT(peak, 1.15) << "the smoothed edges overshoot only a little";
}

// The last argument makes the suffix of each test's name, which GoogleTest requires to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Waves, SynthOscillator,
                         ::testing::Values(WaveCase{Waveform::Sine, "Sine"}, WaveCase{Waveform::Square, "Square"},
                                           WaveCase{Waveform::Saw, "Saw"}, WaveCase{Waveform::Triangle, "Triangle"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SynthOscillatorDuty, ANarrowSquareSpendsLessTimeHigh) {
  Oscillator narrow(Waveform::Square, 0.25, kRate);
  int high = 0;
  for (int i = 0; i < kSampleRate; ++i) high += narrow.Next(100.0) > 0.0;
  // The count covers one second of samples, so dividing by the rate gives the share of time spent
  // high. kRate is a double, which keeps this from being an integer division.
  EXPECT_NEAR(high / kRate, 0.25, 0.01);
}

TEST(SynthEnvelope, RisesDecaysHoldsAndReleases) {
  const Envelope e(
      EnvelopeParams{.attack = 0.01, .decay = 0.1, .sustain = 0.5, .hold = 0.2, .release = 0.3, .curve = 1.0});
  EXPECT_DOUBLE_EQ(e.length(), 0.61);
  EXPECT_DOUBLE_EQ(e.At(0.0), 0.0);
  EXPECT_DOUBLE_EQ(e.At(0.005), 0.5);
  EXPECT_NEAR(e.At(0.01), 1.0, 1e-9);
  EXPECT_NEAR(e.At(0.06), 0.75, 1e-9) << "half way down to the sustain level";
  EXPECT_DOUBLE_EQ(e.At(0.2), 0.5);
  EXPECT_NEAR(e.At(0.46), 0.25, 1e-9) << "half way through the release";
  EXPECT_NEAR(e.At(0.61), 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(e.At(-1.0), 0.0);
}

TEST(SynthEnvelope, AHigherCurveFallsFasterAtFirst) {
  const Envelope straight(EnvelopeParams{.attack = 0.0, .decay = 1.0, .curve = 1.0});
  // The curve is a power applied to the part of the fall that is left: half way down, 0.5 cubed is
  // 0.125, where the straight envelope still has 0.5.
  const Envelope struck(EnvelopeParams{.attack = 0.0, .decay = 1.0, .curve = 3.0});
  EXPECT_NEAR(straight.At(0.5), 0.5, 1e-9);
  EXPECT_NEAR(struck.At(0.5), 0.125, 1e-9);
  EXPECT_DOUBLE_EQ(struck.At(1.0), 0.0);
}

// The steady amplitude of a sine of `hz` after the filter.
template <class Filter>
double Through(Filter& filter, double hz) {
  double peak = 0.0;
  for (int i = 0; i < kSampleRate / 2; ++i) {
    const double y = filter.Process(std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    // The first quarter of a second is ignored because the filter starts from rest and its
    // settling could exceed the steady level. Since the filter keeps state between samples, each
    // measurement should start with a new one.
    if (i > kSampleRate / 4) peak = std::max(peak, std::abs(y));
  }
  return peak;
}

struct FilterCase {
  const char* name;
  FilterType type;
  double cutoff;
  double tone;
  double min, max;  // amplitude let through
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class SynthFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SynthFilter, LetsThroughWhatItShould) {
  const FilterCase& c = GetParam();
  double amplitude = 0.0;
  // The two filter classes are built and set differently, so the case's type picks the class here.
  // Through is a template and needs only a Process method from either.
  if (c.type == FilterType::OnePoleLowPass || c.type == FilterType::OnePoleHighPass) {
    OnePoleFilter filter(c.type == FilterType::OnePoleHighPass, kRate);
    filter.Set(c.cutoff);
    amplitude = Through(filter, c.tone);
  } else {
    // Whatever is neither low-pass nor high-pass is measured as a band-pass, so a new filter type
    // needs its own branch here.
    const auto kind = c.type == FilterType::LowPass    ? BiquadFilter::Kind::LowPass
                      : c.type == FilterType::HighPass ? BiquadFilter::Kind::HighPass
                                                       : BiquadFilter::Kind::BandPass;
    BiquadFilter filter(kind, kRate);
    // 0.707 is about 1 / sqrt(2), which gives the flattest pass band without a bump at the cutoff.
    // The amplitude at the cutoff is then also about 0.707, or half the power, as the 0.68 to 0.73
    // case expects.
    filter.Set(c.cutoff, 0.707);
    amplitude = Through(filter, c.tone);
  }
  EXPECT_GE(amplitude, c.min);
  EXPECT_LE(amplitude, c.max);
}

// Tones lie a factor of ten from the cutoff or right on it. There a second-order filter leaves
// about 0.01, hence the limit of 0.015, and a one-pole filter about 0.1, hence 0.05 to 0.2. The
// band-pass leaves about 0.14 at a tenth of its centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthFilter,
    ::testing::Values(FilterCase{"LowPassKeepsLows", FilterType::LowPass, 1000, 100, 0.97, 1.01},
                      FilterCase{"LowPassCutsHighs", FilterType::LowPass, 1000, 10000, 0.0, 0.015},
                      FilterCase{"LowPassHalvesPowerAtCutoff", FilterType::LowPass, 1000, 1000, 0.68, 0.73},
                      FilterCase{"HighPassKeepsHighs", FilterType::HighPass, 1000, 10000, 0.97, 1.01},
                      FilterCase{"HighPassCutsLows", FilterType::HighPass, 1000, 100, 0.0, 0.015},
                      FilterCase{"BandPassKeepsItsCentre", FilterType::BandPass, 1000, 1000, 0.97, 1.01},
                      FilterCase{"BandPassCutsBelow", FilterType::BandPass, 1000, 100, 0.0, 0.15},
                      FilterCase{"BandPassCutsAbove", FilterType::BandPass, 1000, 10000, 0.0, 0.15},
                      FilterCase{"OnePoleLowPassIsGentle", FilterType::OnePoleLowPass, 1000, 10000, 0.05, 0.2},
                      FilterCase{"OnePoleHighPassIsGentle", FilterType::OnePoleHighPass, 1000, 100, 0.05, 0.2}),
    [](const auto& info) { return std::string(info.param.name); });

// The generator is taken by value, so drawing leaves the caller's own untouched. With the default
// hold rate of 0, each sample is a new value.
std::vector<double> Draw(NoiseGenerator noise, int count, double holdHz = 0.0) {
  std::vector<double> out(static_cast<size_t>(count));
  for (double& x : out) x = noise.Next(holdHz);
  return out;
}

TEST(SynthNoise, TheSameSeedGivesTheSameNoiseAndAnotherSeedOther) {
  const auto a = Draw(NoiseGenerator(NoiseColor::White, 7, kRate), 1000);
  EXPECT_EQ(a, Draw(NoiseGenerator(NoiseColor::White, 7, kRate), 1000));
  EXPECT_NE(a, Draw(NoiseGenerator(NoiseColor::White, 8, kRate), 1000));
}

TEST(SynthNoise, WhiteNoiseIsCentredAndWithinFullScale) {
  const auto x = Draw(NoiseGenerator(NoiseColor::White, 1, kRate), kSampleRate);
  double sum = 0.0, squares = 0.0;
  for (double v : x) {
    // The range is half open: -1 can occur, 1 cannot. ASSERT stops at the first bad sample, where
    // EXPECT could report thousands.
    ASSERT_GE(v, -1.0);
    ASSERT_LT(v, 1.0);
    sum += v;
    squares += v * v;
  }
  EXPECT_NEAR(sum / x.size(), 0.0, 0.01);
  // Values spread evenly over -1 to 1 have a mean square of 1/3, so an RMS of about 0.577. Another
  // distribution with the same range and centre would generally miss it.
  EXPECT_NEAR(std::sqrt(squares / x.size()), 1.0 / std::sqrt(3.0), 0.01) << "uniform";
}

TEST(SynthNoise, ColouredNoiseLosesItsHighs) {
  // Adjacent samples of white noise are unrelated; of pink and brown noise, increasingly alike.
  const auto likeness = [](const std::vector<double>& x) {
    // The sum of neighbour products over the sum of squares is near 0 for unrelated samples and
    // near 1 when each resembles the last. Loudness cancels out, so the colours need not have
    // equal levels.
    double same = 0.0, power = 0.0;
    for (size_t i = 1; i < x.size(); ++i) {
      same += x[i] * x[i - 1];
      power += x[i] * x[i];
    }
    return same / power;
  };
  const double white = likeness(Draw(NoiseGenerator(NoiseColor::White, 1, kRate), kSampleRate));
  const double pink = likeness(Draw(NoiseGenerator(NoiseColor::Pink, 1, kRate), kSampleRate));
  const double brown = likeness(Draw(NoiseGenerator(NoiseColor::Brown, 1, kRate), kSampleRate));
  EXPECT_NEAR(white, 0.0, 0.02);
  EXPECT_GT(pink, white + 0.3);
  EXPECT_GT(brown, 0.95);
}

TEST(SynthNoise, AHoldRateHoldsEachValueForAPeriod) {
  // 4410 samples at 441 per value make ten held values, with nine changes between them.
  const auto x = Draw(NoiseGenerator(NoiseColor::White, 3, kRate), 4410, 100.0);
  int changes = 0;
  for (size_t i = 1; i < x.size(); ++i) changes += x[i] != x[i - 1];
  EXPECT_NEAR(changes, 9, 1) << "a new value every 441 samples";
}

}  // namespace
}  // namespace Engine::Synth
