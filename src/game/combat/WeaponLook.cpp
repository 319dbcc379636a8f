#include "game/combat/WeaponLook.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "game/combat/Weapon.h"

namespace Orvane {

void WeaponLook::Restart(Engine::Object& object) {
  // Activating anew restarts its bursts and its life.
  object.SetActive(false);
  object.SetActive(true);
}

void WeaponLook::LateUpdate() {
  if (!weapon) return;
  if (!watching_) {
    watching_ = true;
    lastAmmo_ = weapon->curAmmo;
    lastDry_ = weapon->doneDrySound;
    return;
  }
  if (flashLeft_ > 0.0f) {
    flashLeft_ -= app().time().deltaTime;
    if (flashLeft_ <= 0.0f && flash) flash->SetActive(false);
  }
  if (weapon->curAmmo < lastAmmo_ && flash) {
    Restart(*flash);
    flashLeft_ = flashSeconds;
  }
  if (weapon->doneDrySound && !lastDry_ && dryPuff) Restart(*dryPuff);
  lastAmmo_ = weapon->curAmmo;
  lastDry_ = weapon->doneDrySound;
}

}  // namespace Orvane
