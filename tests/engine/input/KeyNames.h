/*
 * Turns a key into its enumerator's spelling, so that tests run over many keys print a name and
 * not a number. The table is indexed by the key's numeric value and must therefore list the names
 * in exactly the enum's order.
 */
#pragma once

#include <cstddef>
#include <iterator>

#include "engine/input/InputState.h"

namespace Engine {

// The enumerator's own spelling, for readable parameterized test names.
inline const char* KeyName(Key key) {
  static constexpr const char* kNames[] = {
      "None",   "A",      "B",      "C",      "D",        "E",          "F",           "G",
      "H",      "I",      "J",      "K",      "L",        "M",          "N",           "O",
      "P",      "Q",      "R",      "S",      "T",        "U",          "V",           "W",
      "X",      "Y",      "Z",      "Alpha0", "Alpha1",   "Alpha2",     "Alpha3",      "Alpha4",
      "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",   "Left",       "Right",       "Up",
      "Down",   "Space",  "Tab",    "Escape", "Return",   "Backspace",  "LeftShift",   "LeftControl",
      "RightShift", "RightControl", "Mouse0", "Mouse1", "Mouse2", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
      "F8", "F9", "F10", "F11", "F12", "GamepadA", "GamepadB", "GamepadX", "GamepadY", "GamepadBack",
      "GamepadGuide", "GamepadStart", "GamepadLeftStick", "GamepadRightStick", "GamepadLeftShoulder",
      "GamepadRightShoulder", "GamepadDpadUp", "GamepadDpadDown", "GamepadDpadLeft", "GamepadDpadRight",
      "GamepadLeftTrigger", "GamepadRightTrigger"};
  // Catches a key added without its name, but not two names swapped, since only the lengths are
  // compared.
  static_assert(std::size(kNames) == static_cast<size_t>(Key::Count), "one name per key");
  const auto index = static_cast<size_t>(key);
  // The index is unsigned, so this one comparison also covers negative values; Key::Count itself
  // gives "?" too.
  return index < std::size(kNames) ? kNames[index] : "?";
}

}  // namespace Engine
