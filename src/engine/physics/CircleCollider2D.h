#pragma once
// A disc centred on the offset; under a non-uniform scale the larger of the x and y scales applies.
#include "engine/physics/Collider2D.h"

namespace Engine {

class CircleCollider2D : public Collider2D {
 public:
  /// Radius in local units, before scale.
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  void BuildShapes(ColliderShapeSink& sink) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace Engine
