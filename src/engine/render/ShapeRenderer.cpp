/*
 * Builds a shape's points in local space, carries them through the object's transform and the
 * camera projection to screen pixels, and hands them to the painter as a filled area or a stroked
 * outline.
 */
#include "engine/render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Transform.h"

namespace Engine {

void ShapeRenderer::LocalOutline(float pixelsPerUnit, std::vector<Vec2>& out) const {
  out.clear();
  switch (kind) {
    case Kind::Rectangle: {
      const Vec2 h = size * 0.5f;
      out.insert(out.end(), {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}});
      return;
    }
    // A radius of 0.5 at 100 pixels per unit gives 50 segments. The object's own scale is not
    // counted here.
    case Kind::Circle: {
      // Enough segments that an edge stays a few pixels long at any size.
      const int segments = std::clamp(static_cast<int>(radius * pixelsPerUnit), 16, 128);
      for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        out.emplace_back(radius * std::cos(a), radius * std::sin(a));
      }
      return;
    }
    case Kind::Polygon:
    case Kind::Line:
      out.assign(points.begin(), points.end());
      return;
  }
}

void ShapeRenderer::Draw(Painter& painter, const Projection& projection) const {
  std::vector<Vec2>& screen = outline_;
  LocalOutline(projection.pixelsPerUnit(), screen);
  // A polygon or line with fewer than two points leaves nothing to draw.
  if (screen.size() < 2) return;
  for (Vec2& p : screen) {
    const Vec3 world = transform().TransformPoint(Vec3(p, 0.0f));
    p = projection.WorldToScreen(Vec2(world));
  }
  if (filled && kind != Kind::Line) {
    painter.FillConvex(screen, color);
  } else {
    // A width of 0.05 at 10 pixels per unit would be half a pixel and is raised to 1.
    const float thickness = std::max(1.0f, lineWidth * projection.pixelsPerUnit());
    painter.StrokePolyline(screen, kind != Kind::Line, thickness, color);
  }
}

}  // namespace Engine
