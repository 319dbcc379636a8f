#pragma once
// The named axes and buttons the game reads, and the keys, mouse and gamepad controls behind each. The defaults
// are the engine's; the game may rebind them or add its own names.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputState.h"

namespace Engine {

struct AxisBinding {
  std::vector<Key> negative;
  std::vector<Key> positive;
  /// An analog control that drives the axis too; of the keys and the stick, the stronger wins.
  std::optional<GamepadAxis> gamepadAxis;
  /// Stick values nearer 0 than this read as 0; the rest is stretched back over [0, 1].
  float deadZone = 0.2f;
};

struct ButtonBinding {
  std::vector<Key> keys;  ///< held while any of them is
};

class InputBindings {
 public:
  /// "Horizontal", "Vertical" (keys, d-pad, left stick), "Jump", "Fire1", "Fire2", "Fire3", "Fullscreen" (F11).
  static InputBindings Defaults();

  void SetAxis(const std::string& name, AxisBinding binding) { axes_[name] = std::move(binding); }
  void SetButton(const std::string& name, ButtonBinding binding) { buttons_[name] = std::move(binding); }
  const AxisBinding* FindAxis(std::string_view name) const;
  const ButtonBinding* FindButton(std::string_view name) const;
  const std::map<std::string, AxisBinding, std::less<>>& axes() const { return axes_; }

 private:
  std::map<std::string, AxisBinding, std::less<>> axes_;
  std::map<std::string, ButtonBinding, std::less<>> buttons_;
};

}  // namespace Engine
