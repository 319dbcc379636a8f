/*
 * Registers a handler for the death announcement on waking and passes both names to the callback,
 * if one is set.
 */
#include "game/frontend/KillFeedListener.h"

#include "game/session/MatchProtocol.h"

namespace Orvane {

void KillFeedListener::Awake() { RegisterMethod(MatchProtocol::kSomeoneDied, &KillFeedListener::SomeoneDied); }

void KillFeedListener::SomeoneDied(std::string dying, std::string killer) {
  if (heard_) heard_(dying, killer);
}

}  // namespace Orvane
