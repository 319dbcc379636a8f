#pragma once
// What is held at one moment: every key, the pointer, and text typed since the last poll.
#include <array>
#include <string>

#include "engine/math/Mathf.h"

namespace Engine {

enum class Key : int {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Left, Right, Up, Down, Space, Tab, Escape, Return, Backspace, LeftShift, LeftControl, RightShift, RightControl,
  Mouse0, Mouse1, Mouse2,
  Count
};

struct InputState {
  std::array<bool, static_cast<size_t>(Key::Count)> keys{};
  Vec2 pointer{0.0f};
  bool pointerDown = false;
  std::string text;

  void Set(Key key, bool down) { keys[static_cast<size_t>(key)] = down; }
};

}  // namespace Engine
