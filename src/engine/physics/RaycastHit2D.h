#pragma once
// One hit of a ray or circle cast. Valid until the next physics step or change of the world.
#include "engine/math/Mathf.h"

namespace Engine {

class Collider2D;

struct RaycastHit2D {
  Collider2D* collider = nullptr;  ///< nullptr when nothing was hit
  Vec2 point{0.0f};                ///< world point on the collider's surface (the origin when it started inside)
  Vec2 normal{0.0f};               ///< surface normal at the point; against the cast direction when it started inside
  Vec2 centroid{0.0f};             ///< where the cast shape's centre was at the hit (the point for a ray)
  float distance = 0.0f;           ///< world units from the origin along the direction
  float fraction = 0.0f;           ///< distance / the cast's length

  explicit operator bool() const { return collider != nullptr; }
};

}  // namespace Engine
