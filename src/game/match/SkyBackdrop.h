#pragma once
// The sky behind a map, filling the whole view at any zoom: `top` high up, blending down to `horizon` at
// `horizonY` (in the map's world, seen with a parallax of `depth`) and staying that colour below it.
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderable.h"

namespace Orvane {

class SkyBackdrop : public Engine::Renderable {
 public:
  Engine::Color top{8, 10, 20, 255};
  Engine::Color horizon{40, 34, 70, 255};
  /// Where the horizon colour is reached, and how far above it the top colour is.
  float horizonY = 0.0f;
  float height = 20.0f;
  float depth = 0.9f;
  Engine::Vec2 anchor{0.0f};

  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

 private:
  mutable Engine::MeshBuilder mesh_;
};

}  // namespace Orvane
