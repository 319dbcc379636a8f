#pragma once
// The application's seedable generator: every random draw of the game goes through one of these.
#include <cstdint>
#include <random>

namespace Engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) : engine_(seed) {}

  void Seed(uint64_t seed) { engine_.seed(seed); }
  /// An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// A float between the two bounds, both included, whichever way round they are given.
  float Range(float a, float b);
  /// A float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

  /// The process-independent generator of the current application.
  static Random& Current();

 private:
  std::mt19937_64 engine_;
};

}  // namespace Engine
