#include "game/fx/EffectLife.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderable.h"
#include "game/combat/SoundEffects.h"

namespace Orvane {

void EffectLife::Awake() {
  setScale_ = transform().localScale();
  for (Engine::Renderable* r : object().GetComponentsInChildren<Engine::Renderable>(true)) {
    drawn_.push_back({r, r->color.a});
  }
}

void EffectLife::OnEnable() {
  age_ = 0.0f;
  Apply();
}

void EffectLife::PlaySound() { SoundEffects::PlayOwn(aus); }

std::string EffectLife::sound() const { return aus ? aus->clip : std::string(); }

void EffectLife::Update() {
  if (duration <= 0.0f) return;
  age_ += app().time().deltaTime;
  if (age_ >= duration && end != End::Hold) {
    if (end == End::Destroy) {
      scene().Destroy(object());
    } else {
      object().SetActive(false);
    }
    return;
  }
  Apply();
}

void EffectLife::Apply() {
  const float t = duration > 0.0f ? std::clamp(age_ / duration, 0.0f, 1.0f) : 0.0f;
  const float pace = easeOut ? 1.0f - (1.0f - t) * (1.0f - t) : t;
  const float grow = scaleFrom + (scaleTo - scaleFrom) * pace;
  // copysign keeps the facing through a growth from 0 too (-0 has a sign).
  const float facing = transform().localScale().x;
  transform().SetLocalScale(Engine::Vec3(std::copysign(setScale_.x * grow, facing), setScale_.y * grow, setScale_.z));
  if (!fade) return;
  const float shown = t <= fadeFrom ? 1.0f : 1.0f - (t - fadeFrom) / std::max(1e-3f, 1.0f - fadeFrom);
  for (const Drawn& d : drawn_) d.renderable->color.a = static_cast<uint8_t>(std::lround(d.alpha * shown));
}

}  // namespace Orvane
