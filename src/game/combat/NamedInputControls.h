#pragma once
// Controls from the engine's named input alone: the axes "Horizontal" and "Vertical", the buttons "Jump",
// "Fire1" (fire, held), "Fire2" (melee), "Fire3" (grenade), the H key (health kit), the keys 1 to 3 (emotes) and
// the pointer. The match scene uses it while it has no on-screen controls.
#include "engine/core/Component.h"
#include "game/combat/PlayerControls.h"

namespace Engine {
class Input;
}

namespace Orvane {

class NamedInputControls : public Engine::Component, public PlayerControls {
 public:
  PlayerInput Read() const override;

  /// The record the named input gives for one frame.
  static PlayerInput FromNamedInput(const Engine::Input& input);
};

}  // namespace Orvane
