#pragma once
// The words for keys that the game's text files use (input scripts, bindings in data/controls.json) and the
// names a player is shown for them.
#include <string>

#include "engine/input/InputState.h"

namespace Orvane::KeyNames {

/// The key `word` names, in any case: a-z, 0-9, f1-f12, left, right, up, down, space, tab, escape, return,
/// backspace, lshift, rshift, lctrl, rctrl, mouse0-2, and the gamepad's pad-a, pad-b, pad-x, pad-y, pad-back,
/// pad-guide, pad-start, pad-l3, pad-r3, pad-lb, pad-rb, pad-up, pad-down, pad-left, pad-right, pad-lt, pad-rt.
/// Key::None for anything else.
Engine::Key Parse(std::string word);
/// How a player is shown the key: "W", "Space", "←", "Left click", and for the gamepad "A", "LB", "Start"...
std::string Display(Engine::Key key);

}  // namespace Orvane::KeyNames
