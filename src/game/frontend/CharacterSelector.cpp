#include "game/frontend/CharacterSelector.h"

#include "game/session/DataCarrier.h"
#include "game/session/GameApplication.h"

namespace Orvane {

// Combatants look their definitions up in the session's list, so it is handed over before any match.
void CharacterSelector::Awake() { static_cast<GameApplication&>(app()).dataCarrier().characters = characters; }

}  // namespace Orvane
