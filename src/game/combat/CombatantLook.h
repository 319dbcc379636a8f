#pragma once
// What the combatant's look shows beyond its animations, on child 0 beside the skeleton: while the combatant
// holds a real weapon (which draws itself under the weapon holder, turning with the aim and kicking back), the
// rig's own gun and its muzzle flash are hidden, so only one gun shows. Without one the rig keeps its own.
#include "engine/core/Component.h"

namespace Orvane {

class PlayerController;

class CombatantLook : public Engine::Component {
 public:
  PlayerController* player = nullptr;

  void Awake() override;

 private:
  int weaponSlot_ = -1;
  int muzzleSlot_ = -1;
};

}  // namespace Orvane
