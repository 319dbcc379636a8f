#pragma once
// Soft light: a disc that fades from `color` at its centre to nothing at `radius`, or, with a `ring` width, a
// glowing ring whose colour peaks at `radius` and fades to nothing `ring` / 2 to either side. Scaled by the
// larger of the object's x and y scales.
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderable.h"

namespace Engine {

class GlowRenderer : public Renderable {
 public:
  float radius = 0.5f;
  /// 0: a disc; otherwise the width of the glowing band around `radius`.
  float ring = 0.0f;
  /// The share of the disc's radius that keeps the full colour before fading (0: it fades from the centre).
  float core = 0.0f;

  void Draw(Painter& painter, const Projection& projection) const override;

 private:
  mutable MeshBuilder mesh_;
};

}  // namespace Engine
