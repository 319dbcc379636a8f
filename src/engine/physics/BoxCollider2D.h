#pragma once
// A rectangle centred on the offset, axes along the object's.
#include "engine/physics/Collider2D.h"

namespace Engine {

class BoxCollider2D : public Collider2D {
 public:
  /// Width and height in local units, before scale.
  Vec2 size() const { return size_; }
  void SetSize(Vec2 size);

 protected:
  void BuildShapes(ColliderShapeSink& sink) const override;

 private:
  Vec2 size_{1.0f};
};

}  // namespace Engine
