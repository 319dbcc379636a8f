#pragma once
// Draws a circle of the damage circle: a ring of diameter = the object's x scale around its position, and
// optionally a tint over everything outside it (the dead zone). Line widths stay in world units whatever the
// scale, and the ring has enough segments to look round at any size.
#include "engine/render/Renderable.h"

namespace Orvane {

class ZoneCircleRenderer : public Engine::Renderable {
 public:
  /// Ring thickness in world units (at least one pixel).
  float ringWidth = 0.12f;
  /// Colour laid over the world outside the circle; alpha 0 draws none.
  Engine::Color outside{0, 0, 0, 0};

  /// Radius in world units: half the object's x scale.
  float radius() const;
  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;
};

}  // namespace Orvane
