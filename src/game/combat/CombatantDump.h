#pragma once
// One combatant as the match dump shows it: who it is, where it is and how it moves, and its state.
#include <nlohmann/json.hpp>

namespace Orvane {

class PlayerController;

namespace CombatantDump {

/// name (its participant's display name), viewId, own (this peer's human combatant), bot, position and
/// velocity ([x, y], world units and units per second), alive, facing (1 right, -1 left), health, grounded,
/// invulnerable, healthKits, grenades, weapon (its template name, rounds left and rounds when full, or null
/// without one) and animation (the current state of the look's state machine, or null).
nlohmann::ordered_json Describe(const PlayerController& combatant);

}  // namespace CombatantDump
}  // namespace Orvane
