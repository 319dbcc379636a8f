#include "game/combat/TimedEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderable.h"
#include "game/combat/SoundEffects.h"

namespace Orvane {

void TimedEffect::Awake() {
  for (Engine::Renderable* renderer : object().GetComponentsInChildren<Engine::Renderable>(true)) {
    drawn_.push_back({renderer, renderer->color});
  }
}

void TimedEffect::OnEnable() {
  age_ = 0.0f;
  Show(0.0f);
}

void TimedEffect::PlaySound() { SoundEffects::PlayOwn(aus); }

std::string TimedEffect::sound() const { return aus ? aus->clip : std::string(); }

void TimedEffect::Update() {
  age_ += app().time().deltaTime;
  if (lifetime <= 0.0f) return;
  if (age_ < lifetime) {
    Show(age_ / lifetime);
  } else if (destroyWhenDone) {
    scene().Destroy(object());
  } else {
    object().SetActive(false);
  }
}

// The user sets the effect's horizontal scale (its facing); the growth keeps that sign.
void TimedEffect::Show(float progress) {
  const float scale = 1.0f + (grow - 1.0f) * progress;
  const Engine::Vec3 current = transform().localScale();
  transform().SetLocalScale({current.x < 0.0f ? -scale : scale, scale, 1.0f});
  if (!fade) return;
  for (const Drawn& drawn : drawn_) drawn.renderer->color = drawn.color.WithAlphaScaled(1.0f - progress);
}

}  // namespace Orvane
