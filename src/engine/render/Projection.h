#pragma once
// Orthographic world <-> screen mapping of one camera on a surface; screen origin bottom-left, in pixels.
#include "engine/math/Mathf.h"

namespace Engine {

class Projection {
 public:
  /// `halfHeight`: half the visible world height in world units; surface size in pixels.
  Projection(Vec2 center, float halfHeight, int width, int height);

  /// Screen pixels per world unit.
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// z of the result is the depth carried through unchanged (an orthographic camera ignores it for x and y).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec2 WorldToScreen(Vec2 world) const;

 private:
  Vec2 center_;
  int width_;
  int height_;
  float pixelsPerUnit_;
};

}  // namespace Engine
