#pragma once
// The outline of a circle in screen pixels, for the on-screen controls that draw themselves round.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/math/Mathf.h"

namespace Orvane {

inline std::vector<Engine::Vec2> ScreenCircle(Engine::Vec2 center, float radius) {
  // An edge of about 4 pixels keeps the outline smooth at any size.
  const int segments = std::clamp(static_cast<int>(radius * 1.6f), 16, 128);
  std::vector<Engine::Vec2> points;
  points.reserve(static_cast<size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    points.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
  }
  return points;
}

}  // namespace Orvane
