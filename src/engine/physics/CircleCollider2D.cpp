/*
 * Describes a single circle at the local origin and asks for a rebuild when the radius is set.
 */
#include "engine/physics/CircleCollider2D.h"

#include "engine/physics/ColliderShapeSink.h"

namespace Engine {

void CircleCollider2D::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CircleCollider2D::BuildShapes(ColliderShapeSink& sink) const { sink.AddCircle(Vec2(0.0f), radius_); }

}  // namespace Engine
