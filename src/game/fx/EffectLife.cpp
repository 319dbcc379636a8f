#include "game/fx/EffectLife.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/render/Renderable.h"

namespace Orvane {

void EffectLife::Awake() {
  setScale_ = transform().localScale();
  for (Engine::Renderable* r : object().GetComponentsInChildren<Engine::Renderable>(true)) {
    drawn_.push_back({r, static_cast<float>(r->color.a)});
  }
}

void EffectLife::OnEnable() {
  age_ = 0.0f;
  Apply();
}

void EffectLife::Update() {
  age_ += app().time().deltaTime;
  if (age_ >= duration && !hold) {
    object().SetActive(false);
    return;
  }
  Apply();
}

void EffectLife::Apply() {
  const float t = std::clamp(age_ / duration, 0.0f, 1.0f);
  const float eased = 1.0f - (1.0f - t) * (1.0f - t);  // fast at first, settling: how a puff or a blast spreads
  const float grow = scaleFrom + (scaleTo - scaleFrom) * eased;
  transform().SetLocalScale(Engine::Vec3(setScale_.x * grow, setScale_.y * grow, setScale_.z));
  const float fade = t <= fadeFrom ? 1.0f : 1.0f - (t - fadeFrom) / std::max(1e-3f, 1.0f - fadeFrom);
  for (const Drawn& d : drawn_) d.renderable->color.a = static_cast<uint8_t>(std::lround(d.alpha * fade));
}

}  // namespace Orvane
