#pragma once
// The look of a melee swing: while the melee object's state machine plays the swing state, the blade shows and
// sweeps through `arc` degrees from above the facing direction down past it; otherwise it is hidden. Runs after
// the state machine's step (it is added after it).
#include "engine/core/Component.h"

namespace Engine {
class Animator;
}

namespace Orvane {

class MeleeSwing : public Engine::Component {
 public:
  Engine::Animator* animator = nullptr;
  Engine::Object* blade = nullptr;
  float arc = 120.0f;

  void LateUpdate() override;
};

}  // namespace Orvane
