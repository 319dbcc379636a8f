#pragma once
// A scene component that adds its own part to the match dump (pickups, projectiles, the circle...): the dump
// asks every one on an active object of the scene, in creation order, after the match's own fields, the
// participants and the combatants.
#include <nlohmann/json.hpp>

namespace Orvane {

class MatchDumpSource {
 public:
  virtual ~MatchDumpSource() = default;
  /// Adds this component's fields to `match` (the dump's top-level object), under keys of its own.
  virtual void AddToDump(nlohmann::ordered_json& match) const = 0;
};

}  // namespace Orvane
