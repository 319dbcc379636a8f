#pragma once
// The fight as the match dump shows it: the projectiles in flight, the grenades and the pooled effects showing.
#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "game/match/MatchDumpSource.h"

namespace Orvane {

class FightDump : public Engine::Component, public MatchDumpSource {
 public:
  /// "projectiles": one per projectile in flight (name, position, velocity, shooter, weaponId); "grenades": one
  /// per grenade (position, thrower, mine: this peer flies it, exploded); "effects": how many of each pooled or
  /// copied effect show now, by name.
  void AddToDump(nlohmann::ordered_json& match) const override;
};

}  // namespace Orvane
