/*
 * Rebuilds a glow on each draw from discs and rings whose vertex colours fade to zero alpha.
 */
#include "engine/render/GlowRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace Engine {

void GlowRenderer::Draw(Painter& painter, const Projection& projection) const {
  const Vec3 scale = transform().lossyScale();
  const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  if (!(r > 0.0f) || color.a == 0) return;
  const Vec2 center(transform().position());
  // Keeps the colour's RGB so that only alpha changes across the fade.
  const Color clear{color.r, color.g, color.b, 0};
  mesh_.Begin(projection);
  if (ring > 0.0f) {
    // Scales the band like the radius: ring 0.2 and radius 0.5 at scale 2 give r = 1 and half =
    // 0.2.
    const float half = ring * 0.5f * r / std::max(radius, 1e-6f);
    mesh_.AddRing(center, std::max(0.0f, r - half), r, clear, color);
    mesh_.AddRing(center, r, r + half, color, clear);
  } else if (core > 0.0f) {
    const float inner = std::clamp(core, 0.0f, 1.0f) * r;
    mesh_.AddDisc(center, inner, color, color);
    mesh_.AddRing(center, inner, r, color, clear);
  } else {
    mesh_.AddDisc(center, r, color, clear);
  }
  mesh_.Draw(painter);
}

}  // namespace Engine
