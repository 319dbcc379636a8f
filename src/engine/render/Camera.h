#pragma once
// An orthographic camera: the object's position is the view centre; rotation is ignored (side view).
#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Projection.h"

namespace Engine {

class Scene;

class Camera : public Component {
 public:
  /// Half the visible world height, in world units.
  float orthographicSize = 5.0f;
  Color backgroundColor{25, 28, 38, 255};
  /// Moves what is drawn by this many world units without moving the camera (a shake). The point conversions
  /// leave it out, so aiming through a shaking view stays steady.
  Vec2 renderOffset{0.0f};

  /// The first active and enabled camera of the scene, or nullptr.
  static Camera* Main(const Scene& scene);

  /// The mapping onto a surface of `width` x `height` pixels.
  Projection ProjectionFor(int width, int height) const;
  /// The same on the application's renderer surface.
  Projection projection() const;
  /// Screen pixels (origin bottom-left) to world units on the application's surface; z is kept.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const { return projection().ScreenToWorldPoint(screen); }
  Vec3 WorldToScreenPoint(const Vec3& world) const { return projection().WorldToScreenPoint(world); }
};

}  // namespace Engine
