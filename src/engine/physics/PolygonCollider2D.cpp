/*
 * Holds the polygon's outline points, reports each replacement through ShapeChanged() and feeds
 * them to the shape sink.
 */
#include "engine/physics/PolygonCollider2D.h"

#include "engine/physics/ColliderShapeSink.h"

namespace Engine {

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  ShapeChanged();
}

void PolygonCollider2D::BuildShapes(ColliderShapeSink& sink) const { sink.AddPolygon(points_); }

}  // namespace Engine
