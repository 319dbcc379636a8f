#pragma once
// An open chain of two-sided segments through the points, shifted by the offset.
#include <vector>

#include "engine/physics/Collider2D.h"

namespace Engine {

class EdgeCollider2D : public Collider2D {
 public:
  /// Local points, before scale; fewer than 2 make no shape.
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);

 protected:
  void BuildShapes(ColliderShapeSink& sink) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace Engine
