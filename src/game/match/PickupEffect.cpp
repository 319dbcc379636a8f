#include "game/match/PickupEffect.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace Orvane {

void PickupEffect::Update() {
  age_ += app().time().deltaTime;
  if (age_ >= duration) scene().Destroy(object());
}

void PickupEffect::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  const float t = duration > 0.0f ? std::min(age_ / duration, 1.0f) : 1.0f;
  const float radius = (startRadius + (endRadius - startRadius) * t) * projection.pixelsPerUnit();
  const Engine::Vec2 centre = projection.WorldToScreen(Engine::Vec2(transform().position()));
  std::vector<Engine::Vec2> ring;
  for (int i = 0; i < 32; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 32.0f;
    ring.push_back(centre + radius * Engine::Vec2(std::cos(a), std::sin(a)));
  }
  painter.StrokePolyline(ring, true, std::max(1.0f, 0.08f * projection.pixelsPerUnit()),
                         color.WithAlphaScaled(1.0f - t));
}

}  // namespace Orvane
