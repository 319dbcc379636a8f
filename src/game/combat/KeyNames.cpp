/*
 * Converts between key codes and text: Parse reads a word from a file, Display gives the label for
 * a player. Both handle letters, digits and F1 to F12 by arithmetic on the codes, which needs each
 * of those ranges to be contiguous and ascending in Engine::Key, and search one table for the
 * rest. The two texts are not interchangeable: "Esc" is shown for the word "escape", and Parse
 * does not accept it.
 */
#include "game/combat/KeyNames.h"

#include <algorithm>
#include <cctype>

namespace Orvane::KeyNames {

namespace {

using Engine::Key;

// One row serves both directions: Parse matches `word`, Display matches `key` and returns `shown`.
// `word` has to be lower case, because Parse lowers its input before comparing.
struct Named {
  Key key;
  const char* word;
  const char* shown;
};

// Letters, digits and function keys follow from their ranges; these are the rest.
constexpr Named kNamed[] = {
    {Key::Left, "left", "\u2190"},
    {Key::Right, "right", "\u2192"},
    {Key::Up, "up", "\u2191"},
    {Key::Down, "down", "\u2193"},
    {Key::Space, "space", "Space"},
    {Key::Tab, "tab", "Tab"},
    {Key::Escape, "escape", "Esc"},
    {Key::Return, "return", "Enter"},
    {Key::Backspace, "backspace", "Backspace"},
    {Key::LeftShift, "lshift", "Left Shift"},
    {Key::RightShift, "rshift", "Right Shift"},
    {Key::LeftControl, "lctrl", "Left Ctrl"},
    {Key::RightControl, "rctrl", "Right Ctrl"},
    {Key::Mouse0, "mouse0", "Left click"},
    {Key::Mouse1, "mouse1", "Right click"},
    {Key::Mouse2, "mouse2", "Middle click"},
    {Key::GamepadA, "pad-a", "A"},
    {Key::GamepadB, "pad-b", "B"},
    {Key::GamepadX, "pad-x", "X"},
    {Key::GamepadY, "pad-y", "Y"},
    {Key::GamepadBack, "pad-back", "Back"},
    {Key::GamepadGuide, "pad-guide", "Guide"},
    {Key::GamepadStart, "pad-start", "Start"},
    {Key::GamepadLeftStick, "pad-l3", "L3"},
    {Key::GamepadRightStick, "pad-r3", "R3"},
    {Key::GamepadLeftShoulder, "pad-lb", "LB"},
    {Key::GamepadRightShoulder, "pad-rb", "RB"},
    {Key::GamepadDpadUp, "pad-up", "D-pad \u2191"},
    {Key::GamepadDpadDown, "pad-down", "D-pad \u2193"},
    {Key::GamepadDpadLeft, "pad-left", "D-pad \u2190"},
    {Key::GamepadDpadRight, "pad-right", "D-pad \u2192"},
    {Key::GamepadLeftTrigger, "pad-lt", "LT"},
    {Key::GamepadRightTrigger, "pad-rt", "RT"},
};

Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }
int Distance(Key from, Key to) { return static_cast<int>(to) - static_cast<int>(from); }

}  // namespace

Key Parse(std::string word) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char can hold for non-ASCII bytes.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  // The size test comes first, so word[0] is read only when there is one character; an empty word
  // falls through to Key::None.
  if (word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') return Offset(Key::A, word[0] - 'a');
  if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') return Offset(Key::Alpha0, word[0] - '0');
  for (int n = 1; n <= 12; ++n) {
    // Compares the whole text: "f1" gives offset 0 and "f12" offset 11, while "f01" and "f13"
    // match nothing.
    if (word == "f" + std::to_string(n)) return Offset(Key::F1, n - 1);
  }
  for (const Named& named : kNamed) {
    if (word == named.word) return named.key;
  }
  return Key::None;
}

std::string Display(Key key) {
  if (key >= Key::A && key <= Key::Z) return std::string(1, static_cast<char>('A' + Distance(Key::A, key)));
  if (key >= Key::Alpha0 && key <= Key::Alpha9) {
    return std::string(1, static_cast<char>('0' + Distance(Key::Alpha0, key)));
  }
  // Undoes the offset of Parse: F1 is at distance 0, so 1 is added back.
  if (key >= Key::F1 && key <= Key::F12) return "F" + std::to_string(Distance(Key::F1, key) + 1);
  for (const Named& named : kNamed) {
    if (named.key == key) return named.shown;
  }
  return "?";
}

}  // namespace Orvane::KeyNames
