/*
 * Supplies the default name-to-controls table and looks names up in it, giving null for a name
 * that was not set.
 */
#include "engine/input/InputBindings.h"

namespace Engine {

InputBindings InputBindings::Defaults() {
  InputBindings b;
  b.SetAxis("Horizontal", {{Key::A, Key::Left, Key::GamepadDpadLeft},
                           {Key::D, Key::Right, Key::GamepadDpadRight},
                           GamepadAxis::LeftX});
  b.SetAxis("Vertical", {{Key::S, Key::Down, Key::GamepadDpadDown},
                         {Key::W, Key::Up, Key::GamepadDpadUp},
                         GamepadAxis::LeftY});
  b.SetButton("Jump", {{Key::Space, Key::GamepadA}});
  b.SetButton("Fire1", {{Key::Mouse0, Key::LeftControl, Key::GamepadRightTrigger}});
  b.SetButton("Fire2", {{Key::Mouse1, Key::Q, Key::GamepadX}});
  b.SetButton("Fire3", {{Key::Mouse2, Key::E, Key::GamepadLeftTrigger}});
  b.SetButton("Fullscreen", {{Key::F11}});
  return b;
}

// The map's transparent comparator takes a string_view without building a std::string. The pointer
// leads into the map itself: adding other names leaves it valid, and rebinding this name changes
// what it points to.
const AxisBinding* InputBindings::FindAxis(std::string_view name) const {
  const auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second;
}

const ButtonBinding* InputBindings::FindButton(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

}  // namespace Engine
