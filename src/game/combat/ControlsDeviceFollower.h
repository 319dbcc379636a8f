#pragma once
// Lets the controls switch to the device the player used last at the start of each frame's per-frame calls:
// created before the scene's event system, it runs before the event system hands out this frame's touches,
// so the first touch on the hidden on-screen controls already finds them shown.
#include "engine/core/Component.h"

namespace Orvane {

class ControlsManager;

class ControlsDeviceFollower : public Engine::Component {
 public:
  ControlsManager* controls = nullptr;

  void Update() override;
};

}  // namespace Orvane
