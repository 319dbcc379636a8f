#pragma once
// A player that plays by itself: in the match scene it hands the local combatant to that combatant's own bot
// brain, with the bot template meant for it, and stands in for the controls, passing on what the brain fed the
// combatant. The combatant then takes the local player's path as with any controls.
#include <memory>

#include "engine/core/Component.h"
#include "game/combat/PlayerControls.h"

namespace Engine {
class Object;
}

namespace Orvane {

class PlayerController;

class AutoplayControls : public Engine::Component, public PlayerControls {
 public:
  void Update() override;
  PlayerInput Read() const override;

 private:
  /// The combatant under the brain, once it exists; none before and after.
  const PlayerController* driven() const;

  std::weak_ptr<Engine::Object> drivenObject_;
  PlayerController* driven_ = nullptr;
};

}  // namespace Orvane
