/*
 * Maps between world and screen with one scale for both axes and an offset that puts the camera's
 * centre in the middle of the surface.
 */
#include "engine/render/Projection.h"

#include <algorithm>

namespace Engine {

// The floor on halfHeight avoids dividing by zero. A height of 720 with a halfHeight of 5 gives 72
// pixels per unit.
Projection::Projection(Vec2 center, float halfHeight, int width, int height)
    : center_(center),
      width_(width),
      height_(height),
      pixelsPerUnit_(static_cast<float>(height) / (2.0f * std::max(halfHeight, Mathf::Epsilon))) {}

Vec2 Projection::WorldToScreen(Vec2 world) const {
  const Vec2 half(static_cast<float>(width_) * 0.5f, static_cast<float>(height_) * 0.5f);
  return (world - center_) * pixelsPerUnit_ + half;
}

Vec3 Projection::WorldToScreenPoint(const Vec3& world) const {
  const Vec2 screen = WorldToScreen(Vec2(world.x, world.y));
  return {screen.x, screen.y, world.z};
}

Vec3 Projection::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec2 half(static_cast<float>(width_) * 0.5f, static_cast<float>(height_) * 0.5f);
  const Vec2 world = (Vec2(screen.x, screen.y) - half) / pixelsPerUnit_ + center_;
  return {world.x, world.y, screen.z};
}

}  // namespace Engine
