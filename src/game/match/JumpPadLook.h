#pragma once
// How a jump pad is drawn: a plate with a glowing top, chevrons that rise from it and fade, and a soft light
// over it; when the pad launches someone ("Jumped", on every peer) it flares for a moment.
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderable.h"

namespace Orvane {

class JumpPadLook : public Engine::Renderable {
 public:
  /// The pad's trigger size; the plate sits at its bottom.
  Engine::Vec2 size{1.0f, 0.4f};
  Engine::Color plate{28, 32, 56, 255};
  /// `color` (the Renderable's) lights the top, the chevrons and the glow.

  void Awake() override;
  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;
  /// Remote call "Jumped" (the pad's own handler plays the sound): the flare.
  void Jumped();

 private:
  double flaredAt_ = -1e9;
  mutable Engine::MeshBuilder mesh_;
};

}  // namespace Orvane
