/*
 * Describes a rectangle by its four corners, counter-clockwise for a positive size, and has the
 * fixtures rebuilt when the size is set.
 */
#include "engine/physics/BoxCollider2D.h"

#include <array>

#include "engine/physics/ColliderShapeSink.h"

namespace Engine {

void BoxCollider2D::SetSize(Vec2 size) {
  size_ = size;
  ShapeChanged();
}

void BoxCollider2D::BuildShapes(ColliderShapeSink& sink) const {
  const Vec2 h = size_ * 0.5f;
  const std::array<Vec2, 4> corners{Vec2(-h.x, -h.y), Vec2(h.x, -h.y), Vec2(h.x, h.y), Vec2(-h.x, h.y)};
  sink.AddPolygon(corners);
}

}  // namespace Engine
