#pragma once
// The combatant, shared by humans and bots; one networked object per participant, present on every peer.
// For now: joining and leaving the match manager's list, the bot id, ownership, and a position stream.
#include <cstdint>

#include "engine/core/Component.h"
#include "game/session/NetPlayer.h"
#include "game/session/StateStream.h"

namespace Orvane {

class GameManager;
class NetworkView;

class PlayerController : public Engine::Component, public StateObserver {
 public:
  /// Bot index from the creation data ([int bot index]); -1 for a human combatant.
  int botId = -1;
  /// Set once when death is detected.
  bool isDead = false;
  GameManager* gm = nullptr;

  void Awake() override;
  void OnDestroy() override;

  /// A room-owned combatant rather than a participant's.
  bool isBot() const;
  /// The owning participant: the view's owner, or for a bot its synthetic participant; none when gone.
  NetPlayerPtr GetOwner() const;
  /// Whether the owner is the local participant.
  bool IsPlayerOurs() const;

  void OnSerializeState(StateStream& stream) override;

 private:
  NetworkView* view() const;
};

}  // namespace Orvane
