#pragma once
// Receives a collider's shapes in its object's local space, before the object's scale and the collider's offset.
#include <span>

#include "engine/math/Mathf.h"

namespace Engine {

class ColliderShapeSink {
 public:
  virtual ~ColliderShapeSink() = default;
  virtual void AddCircle(Vec2 center, float radius) = 0;
  /// A closed outline, in either winding; concave outlines are split into convex pieces.
  virtual void AddPolygon(std::span<const Vec2> points) = 0;
  /// An open chain of two-sided segments.
  virtual void AddEdges(std::span<const Vec2> points) = 0;
};

}  // namespace Engine
