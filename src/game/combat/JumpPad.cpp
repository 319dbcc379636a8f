/*
 * Launches a combatant that touches the pad, on the peer that controls it, and has every peer play
 * the sound through a remote call. The combatant's isOnJumpPad flag links the trigger callbacks:
 * the first stay sets it, later stays return early, and the exit clears it so that the next visit
 * launches again.
 */
#include "game/combat/JumpPad.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/prefs/Prefs.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/StoredKeys.h"
#include "game/session/Tags.h"

namespace Orvane {

namespace {

// The combatant behind a collider tagged "Player" that this peer controls, or none.
PlayerController* OwnCombatant(Engine::Collider2D& other) {
  if (!other.object().CompareTag(Tags::kPlayer)) return nullptr;
  PlayerController* combatant = other.object().GetComponent<PlayerController>();
  return combatant && combatant->IsMine() ? combatant : nullptr;
}

}  // namespace

void JumpPad::Awake() {
  RegisterMethod(MatchProtocol::kJumped, &JumpPad::Jumped);
  if (!aus) aus = object().GetComponent<Engine::AudioSource>();
}

void JumpPad::OnTriggerStay2D(Engine::Collider2D& other) {
  PlayerController* combatant = OwnCombatant(other);
  if (!combatant || combatant->isOnJumpPad) return;
  // While this is set PlayerController::Jump refuses too, so a held jump button cannot replace the
  // pad's speed with jumpForce.
  combatant->isOnJumpPad = true;
  if (combatant->movementController) combatant->movementController->Launch(force);
  if (auto* view = object().GetComponent<NetworkView>()) view->RPC(MatchProtocol::kJumped, Net::RpcTarget::All);
}

void JumpPad::OnTriggerExit2D(Engine::Collider2D& other) {
  if (PlayerController* combatant = OwnCombatant(other)) combatant->isOnJumpPad = false;
}

void JumpPad::Jumped() {
  // The sound setting is read at each launch, so a change takes effect without reloading the pad.
  if (aus && !launch.empty() && app().prefs().GetInt(StoredKeys::kSound) == 1) aus->PlayOneShot(launch);
}

}  // namespace Orvane
