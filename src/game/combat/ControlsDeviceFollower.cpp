/*
 * Passes each frame's update on to the controls, when set.
 */
#include "game/combat/ControlsDeviceFollower.h"

#include "game/combat/ControlsManager.h"

namespace Orvane {

void ControlsDeviceFollower::Update() {
  if (controls) controls->FollowDevice();
}

}  // namespace Orvane
