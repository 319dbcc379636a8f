#pragma once
// The source of the local player's input: the match scene's controls implement it and the match manager's
// controlsManager names the one in use. The combatant asks once per frame.
#include "game/combat/PlayerInput.h"

namespace Orvane {

class PlayerControls {
 public:
  virtual ~PlayerControls() = default;
  /// What is held and pressed in the frame being run.
  virtual PlayerInput Read() const = 0;
  /// Touch mode or keyboard mode, set by the match manager at its start; a source of one kind ignores it.
  virtual void SetMobileControls(bool /*touch*/) {}
};

}  // namespace Orvane
