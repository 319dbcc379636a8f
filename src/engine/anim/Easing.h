#pragma once
// How a keyframed value travels from one key to the next.
#include <optional>
#include <string_view>

namespace Engine {

enum class Easing { Linear, Stepped, EaseIn, EaseOut, EaseInOut, EaseOutBack, Sine };

/// Progress 0..1 through a key's span mapped to 0..1 of its value change (EaseOutBack overshoots on the way).
float Ease(Easing easing, float t);
/// "linear", "stepped", "easeIn", "easeOut", "easeInOut", "easeOutBack", "sine"; nothing for anything else.
std::optional<Easing> ParseEasing(std::string_view name);

}  // namespace Engine
