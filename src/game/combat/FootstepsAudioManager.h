#pragma once
// Receives the "Step" events of a combatant's run animation and sounds a footstep of the worn character, on
// every peer (each runs the animation of its copy), where the combatant is.
#include "engine/core/Component.h"

namespace Orvane {

class PlayerController;

class FootstepsAudioManager : public Engine::Component {
 public:
  PlayerController* player = nullptr;

  void Awake() override;
  /// Listens to the skeleton animation on the same object.
  void Start() override;
  void OnDestroy() override;
  /// Animation event of a foot touching the ground: one of the character's footstep sounds, while alive.
  void Step();

 private:
  int steps_ = 0;
  int listener_ = 0;
};

}  // namespace Orvane
