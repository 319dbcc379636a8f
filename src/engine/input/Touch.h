#pragma once
// One finger on the screen as the game sees it in a frame.
#include "engine/math/Mathf.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  /// The mouse's finger id when the mouse acts as a finger.
  static constexpr int kMouseFingerId = -1;

  int fingerId = 0;           ///< the smallest id free when the finger came down; kept until it lifts
  Vec2 position{0.0f};        ///< screen pixels, origin bottom-left
  Vec2 deltaPosition{0.0f};   ///< movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace Engine
