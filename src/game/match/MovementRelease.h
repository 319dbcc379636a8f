#pragma once
// Releases the combatants' movement (the match manager's moveControll) when the start countdown shows its
// first step, as the match interface's countdown does; the match scene uses it until it has that interface.
#include "engine/core/Component.h"

namespace Orvane {

class GameManager;

class MovementRelease : public Engine::Component {
 public:
  GameManager* gm = nullptr;

  void Update() override;
};

}  // namespace Orvane
