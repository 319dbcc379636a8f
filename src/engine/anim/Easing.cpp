/*
 * Shapes the progress between two keys and looks curves up by name.
 */
#include "engine/anim/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

float Ease(Easing easing, float t) {
  // Progress outside the span holds at its nearer end.
  t = std::clamp(t, 0.0f, 1.0f);
  switch (easing) {
    case Easing::Linear:
      return t;
    case Easing::Stepped:
      return t < 1.0f ? 0.0f : 1.0f;
    case Easing::EaseIn:
      return t * t;
    case Easing::EaseOut:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Easing::EaseInOut:
      // Two cubic halves that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
    case Easing::EaseOutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.0f;
      const float u = t - 1.0f;
      // Starts at 0 and ends at 1 but passes 1 between: t = 0.5 gives about 1.088.
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Easing::Sine:
      return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t);
  }
  // A value outside the enum behaves as linear.
  return t;
}

std::optional<Easing> ParseEasing(std::string_view name) {
  constexpr std::pair<std::string_view, Easing> kNames[] = {
      {"linear", Easing::Linear},   {"stepped", Easing::Stepped},         {"easeIn", Easing::EaseIn},
      {"easeOut", Easing::EaseOut}, {"easeInOut", Easing::EaseInOut},     {"easeOutBack", Easing::EaseOutBack},
      {"sine", Easing::Sine},
  };
  for (const auto& [text, easing] : kNames) {
    if (text == name) return easing;
  }
  return std::nullopt;
}

}  // namespace Engine
