#pragma once
// A power-up lying at a power-up spawn point: shows its power-up's icon and hands it over ("ReceivePowerUp")
// to the combatant the master sees touch it; the effect where it is taken is the power-up's own.
#include "game/match/ItemPickup.h"

namespace Orvane {

struct PowerUp;

class PowerUpPickup : public ItemPickup {
 public:
  const char* kind() const override { return "powerUp"; }
  /// The definition of the power-up offered, or none when the power-up list does not name it.
  const PowerUp* powerUp() const;

 protected:
  const std::vector<std::string>& Items(const GameMap& map) const override;
  std::string FixedItem(const GameMap& map, int point) const override;
  int PointCount(const GameMap& map) const override;
  const char* GiveCall() const override;
  std::string PickUpEffect() const override;
  void ShowItem(Engine::Transform& graphic) override;
  void PointEmptied(ItemSpawner& spawner, int point) override;
};

}  // namespace Orvane
