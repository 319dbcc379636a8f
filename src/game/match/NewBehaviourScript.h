#pragma once
// On the pointer of a combatant's direction arrow: turns it, about the arrow, towards the next safe circle
// (the scene object "TargetCircle"), closing a share of the angle each frame.
#include <memory>

#include "engine/core/Component.h"

namespace Engine {
class Object;
}

class NewBehaviourScript : public Engine::Component {
 public:
  /// Share of the remaining turn closed per second.
  static constexpr float kTurnRate = 2.0f;

  /// The marker of the next circle, found by name on the first frame.
  std::weak_ptr<Engine::Object> target;

  void Update() override;
};
