#pragma once
// Receives the "Step" events of a combatant's run animation. Steps make no sound.
#include "engine/core/Component.h"

namespace Orvane {

class PlayerController;

class FootstepsAudioManager : public Engine::Component {
 public:
  PlayerController* player = nullptr;

  void Awake() override;
  /// Animation event of a foot touching the ground.
  void Step() {}
};

}  // namespace Orvane
