#pragma once
// The fight as the match dump shows it: the projectiles in flight, the grenades and the fight's effects showing.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "game/match/MatchDumpSource.h"

namespace Orvane {

class WeaponCatalog;

class FightDump : public Engine::Component, public MatchDumpSource {
 public:
  /// "projectiles": one per projectile in flight (name, position, velocity, shooter, weaponId); "grenades": one
  /// per grenade (position, thrower, mine: this peer flies it, exploded); "effects": how many of each pooled or
  /// copied effect of `weapons` show now, by name (a look's own life, as the landing dust's, is none of them).
  void AddToDump(nlohmann::ordered_json& match) const override;

  /// The fight's content, whose effects the dump counts; none: no effects.
  std::shared_ptr<const WeaponCatalog> weapons;
};

}  // namespace Orvane
