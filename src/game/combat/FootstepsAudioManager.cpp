#include "game/combat/FootstepsAudioManager.h"

namespace Orvane {

void FootstepsAudioManager::Awake() { RegisterMethod("Step", &FootstepsAudioManager::Step); }

}  // namespace Orvane
