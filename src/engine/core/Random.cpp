#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/Application.h"

namespace Engine {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int64_t> distribution(minInclusive, static_cast<int64_t>(maxExclusive) - 1);
  return static_cast<int>(distribution(engine_));
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // uniform_real_distribution excludes its upper end; widen by one ulp to include it.
  std::uniform_real_distribution<float> distribution(minInclusive, std::nextafter(maxInclusive, INFINITY));
  const float value = distribution(engine_);
  return value > maxInclusive ? maxInclusive : value;
}

Random& Random::Current() { return Application::Current().random(); }

}  // namespace Engine
