#pragma once
// What a held gun shows at its muzzle besides its drawing: a flash along the barrel for a moment after each
// shot, and a small puff when the trigger is pulled on an empty gun (where the dry click sounds). It watches
// the weapon rather than being told, so every peer's copy flashes when its own Shoot() spends a round.
#include "engine/core/Component.h"

namespace Orvane {

class Weapon;

class WeaponLook : public Engine::Component {
 public:
  Weapon* weapon = nullptr;
  /// Shown for `flashSeconds` after a shot; none: no flash.
  Engine::Object* flash = nullptr;
  /// Shown afresh (its particles burst) on each dry pull; none: no puff.
  Engine::Object* dryPuff = nullptr;
  float flashSeconds = 0.06f;

  void LateUpdate() override;

 private:
  static void Restart(Engine::Object& object);

  bool watching_ = false;
  int lastAmmo_ = 0;
  bool lastDry_ = false;
  float flashLeft_ = 0.0f;
};

}  // namespace Orvane
