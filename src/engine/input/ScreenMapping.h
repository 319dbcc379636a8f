#pragma once
// Where the game's screen lies in the window, as the input backend needs it to place the pointer and fingers.
#include <functional>

#include "engine/math/Mathf.h"

namespace Engine {

struct ScreenMapping {
  /// SDL window coordinates (origin top-left) to screen pixels (origin bottom-left).
  std::function<Vec2(Vec2)> windowToScreen;
  /// The window's size in SDL window coordinates; finger positions come as fractions of it.
  std::function<Vec2()> windowSize;

  /// A screen that fills a window of this size, pixel for pixel.
  static ScreenMapping Filling(std::function<Vec2()> windowSize) {
    ScreenMapping mapping;
    mapping.windowToScreen = [windowSize](Vec2 p) { return Vec2(p.x, windowSize().y - p.y); };
    mapping.windowSize = std::move(windowSize);
    return mapping;
  }
};

}  // namespace Engine
