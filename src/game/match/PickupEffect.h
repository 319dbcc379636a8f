#pragma once
// The flash where an item is taken: a ring that widens and fades, then removes its object.
#include "engine/render/Renderable.h"

namespace Orvane {

class PickupEffect : public Engine::Renderable {
 public:
  static constexpr const char* kTemplate = "PickupFlash";
  float duration = 0.4f;
  float startRadius = 0.35f;
  float endRadius = 1.2f;

  void Update() override;
  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

 private:
  float age_ = 0.0f;
};

}  // namespace Orvane
