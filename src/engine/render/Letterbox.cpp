/*
 * Fits the screen into the output by the smaller of the two axis ratios, centres it, and converts
 * points both ways. Both conversions flip y, because screen pixels count up from the bottom and
 * output pixels down from the top.
 */
#include "engine/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Letterbox::Letterbox(Vec2 screenSize, Vec2 outputSize) : screen_(screenSize) {
  const bool drawable = screenSize.x > 0.0f && screenSize.y > 0.0f && outputSize.x > 0.0f && outputSize.y > 0.0f;
  scale_ = drawable ? std::min(outputSize.x / screenSize.x, outputSize.y / screenSize.y) : 0.0f;
  // A 1600 x 900 screen in a 1600 x 1200 output has scale 1 and offset (0, 150).
  offset_ = (outputSize - screenSize * scale_) * 0.5f;
}

Vec2 Letterbox::ToOutput(Vec2 screen) const {
  return offset_ + Vec2(screen.x, screen_.y - screen.y) * scale_;
}

Vec2 Letterbox::ToScreen(Vec2 output) const {
  if (scale_ <= 0.0f) return screen_ * 0.5f;
  const Vec2 p = (output - offset_) / scale_;
  return {p.x, screen_.y - p.y};
}

OutputRect Letterbox::viewport() const {
  const Vec2 topLeft = ToOutput(Vec2(0.0f, screen_.y));
  const Vec2 bottomRight = ToOutput(Vec2(screen_.x, 0.0f));
  const int left = static_cast<int>(std::lround(topLeft.x));
  const int top = static_cast<int>(std::lround(topLeft.y));
  // Subtracting rounded edges keeps the right and bottom edges on their own nearest pixels.
  return {left, top, static_cast<int>(std::lround(bottomRight.x)) - left,
          static_cast<int>(std::lround(bottomRight.y)) - top};
}

}  // namespace Engine
