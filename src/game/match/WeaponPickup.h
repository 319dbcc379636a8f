#pragma once
// A weapon lying at a weapon spawn point: shows the weapon template's own look and hands the weapon over
// ("GrabWeapon") to the combatant the master sees touch it.
#include <string>

#include "game/match/ItemPickup.h"

namespace Orvane {

class WeaponPickup : public ItemPickup {
 public:
  /// Template of the effect created where the weapon is taken.
  std::string pickUpEffect;

  const char* kind() const override { return "weapon"; }

 protected:
  const std::vector<std::string>& Items(const GameMap& map) const override;
  std::string FixedItem(const GameMap& map, int point) const override;
  int PointCount(const GameMap& map) const override;
  const char* GiveCall() const override;
  std::string PickUpEffect() const override { return pickUpEffect; }
  /// A copy of the weapon's template with everything but its drawing switched off, or a plain gun shape when
  /// the template is not known.
  void ShowItem(Engine::Transform& graphic) override;
  void PointEmptied(ItemSpawner& spawner, int point) override;
};

}  // namespace Orvane
