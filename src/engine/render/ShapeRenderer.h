#pragma once
// A solid or outlined shape in the object's space: rectangle, circle, convex polygon or open line.
#include <vector>

#include "engine/render/Renderable.h"

namespace Engine {

class ShapeRenderer : public Renderable {
 public:
  enum class Kind { Rectangle, Circle, Polygon, Line };

  Kind kind = Kind::Rectangle;
  Vec2 size{1.0f};            ///< rectangle width and height, world units, centred on the object
  float radius = 0.5f;        ///< circle, world units
  std::vector<Vec2> points;   ///< polygon (convex when filled) or line, in the object's local space
  bool filled = true;         ///< lines are never filled
  float lineWidth = 0.05f;    ///< outline and line thickness, world units (at least one pixel)

  void Draw(Painter& painter, const Projection& projection) const override;

 private:
  void LocalOutline(float pixelsPerUnit, std::vector<Vec2>& out) const;

  mutable std::vector<Vec2> outline_;  // kept between frames, so that drawing does not allocate
};

}  // namespace Engine
