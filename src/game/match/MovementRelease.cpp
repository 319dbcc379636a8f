#include "game/match/MovementRelease.h"

#include "game/match/GameManager.h"

namespace Orvane {

// The first step shows when the countdown has no more than preparationTime seconds left: at once.
void MovementRelease::Update() {
  if (gm && gm->countdownStarted() && gm->countdown() <= static_cast<float>(gm->preparationTime)) {
    gm->moveControll = true;
  }
}

}  // namespace Orvane
