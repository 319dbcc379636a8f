/*
 * Keeps its own point list, describes it as an open chain and asks for a rebuild when it is
 * replaced.
 */
#include "engine/physics/EdgeCollider2D.h"

#include "engine/physics/ColliderShapeSink.h"

namespace Engine {

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  ShapeChanged();
}

void EdgeCollider2D::BuildShapes(ColliderShapeSink& sink) const { sink.AddEdges(points_); }

}  // namespace Engine
