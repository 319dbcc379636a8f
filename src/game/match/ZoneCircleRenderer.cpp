/*
 * Draws the circle in screen pixels from the object's position and scale, projected anew on each
 * call. A single ring of unit directions serves twice: first for the wedges that tint the outside,
 * then scaled in place to become the outline. The tint therefore has to come before the outline.
 */
#include "game/match/ZoneCircleRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/Transform.h"

namespace Orvane {

// The absolute value keeps the radius positive for a mirrored object.
float ZoneCircleRenderer::radius() const { return 0.5f * std::fabs(transform().lossyScale().x); }

void ZoneCircleRenderer::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  const Engine::Vec2 center = projection.WorldToScreen(Engine::Vec2(transform().position()));
  const float r = radius() * projection.pixelsPerUnit();
  // The farthest screen corner: beyond it nothing outside the circle shows.
  float reach = 0.0f;
  for (const Engine::Vec2 corner : {Engine::Vec2(0, 0), Engine::Vec2(painter.width(), 0),
                                    Engine::Vec2(0, painter.height()), Engine::Vec2(painter.width(), painter.height())}) {
    reach = std::max(reach, glm::length(corner - center));
  }
  // One segment per 4 pixels of radius, within limits: 400 pixels give 100 segments, 40 pixels
  // give the minimum of 32.
  const int segments = std::clamp(static_cast<int>(r / 4.0f), 32, 256);
  std::vector<Engine::Vec2> ring;
  ring.reserve(static_cast<size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    ring.push_back({std::cos(a), std::sin(a)});
  }
  if (outside.a > 0 && r < reach) {
    // The outside as wedges from the ring out past the farthest corner, each convex.
    const float far = reach + 1.0f;
    for (int i = 0; i < segments; ++i) {
      const Engine::Vec2 a = ring[static_cast<size_t>(i)];
      const Engine::Vec2 b = ring[static_cast<size_t>((i + 1) % segments)];
      const std::array<Engine::Vec2, 4> wedge{center + a * r, center + a * far, center + b * far, center + b * r};
      painter.FillConvex(wedge, outside);
    }
  }
  // Checked only after the tint, since a circle shrunk to nothing still has an outside to cover
  // but no ring.
  if (r <= 0.0f) return;
  for (Engine::Vec2& p : ring) p = center + p * r;
  painter.StrokePolyline(ring, true, std::max(1.0f, ringWidth * projection.pixelsPerUnit()), color);
}

}  // namespace Orvane
