/*
 * Shows a damage number that rises and fades, then deactivates its object. Enabling it again
 * restarts the age and colour but not the position, so place it before calling Set, which shifts
 * it randomly from where it stands.
 */
#include "game/ui/DamagePopup.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/render/TextRenderer.h"

namespace Orvane {

void DamagePopup::Awake() {
  if (damageText) color_ = damageText->color;
}

void DamagePopup::OnEnable() {
  age_ = 0.0f;
  if (damageText) damageText->color = color_;
}

void DamagePopup::Set(int damage) {
  if (damageText) damageText->text = std::to_string(damage);
  Engine::Random& random = app().random();
  const float dx = random.Range(-randomPos.x, randomPos.x);
  const float dy = random.Range(-randomPos.y, randomPos.y);
  transform().SetPosition(transform().position() + Engine::Vec3(dx, dy, 0.0f));
}

void DamagePopup::Disable() { object().SetActive(false); }

void DamagePopup::Update() {
  const float dt = app().time().deltaTime;
  age_ += dt;
  if (age_ >= seconds) {
    Disable();
    return;
  }
  // The steps add up to about `rise` over the popup's life.
  transform().SetPosition(transform().position() + Engine::Vec3(0.0f, rise / seconds * dt, 0.0f));
  // Scales the saved colour, not the current one, so the fade does not compound; halfway through,
  // alpha is half.
  if (damageText) damageText->color = color_.WithAlphaScaled(1.0f - age_ / seconds);
}

}  // namespace Orvane
