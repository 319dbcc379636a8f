#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"

namespace Engine {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int64_t> distribution(minInclusive, static_cast<int64_t>(maxExclusive) - 1);
  return static_cast<int>(distribution(engine_));
}

float Random::Range(float a, float b) {
  // Bounds the wrong way round draw between them just the same.
  const float low = std::min(a, b);
  const float high = std::max(a, b);
  if (!(low < high)) return a;
  // uniform_real_distribution excludes its upper end; widen by one ulp to include it.
  std::uniform_real_distribution<float> distribution(low, std::nextafter(high, INFINITY));
  const float value = distribution(engine_);
  return value > high ? high : value;
}

Random& Random::Current() { return Application::Current().random(); }

}  // namespace Engine
