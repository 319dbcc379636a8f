#pragma once
// What the local player's controls hold in one frame, as the combatant's per-frame step reads it. Touch and
// keyboard sources fill the same record; the combatant picks the touch or the keyboard values by the match's
// useMobileControls.
#include <array>
#include <optional>

#include "engine/math/Mathf.h"

namespace Orvane {

struct PlayerInput {
  /// Smoothed movement axes, -1..1 (touch: the move stick's values). Read in touch mode.
  float horizontal = 0.0f;
  float vertical = 0.0f;
  /// Unsmoothed movement axes: -1, 0 or 1. Read in keyboard mode.
  float horizontalRaw = 0.0f;
  float verticalRaw = 0.0f;
  /// Jump requested this frame (every frame while held).
  bool jump = false;
  /// The fire button is held.
  bool shootingplayer = false;
  /// Touch aim: the shoot stick's values, each -1..1; (0, 0) when it is released and centred.
  float aimX = 0.0f;
  float aimY = 0.0f;
  /// Keyboard aim: the pointer in screen pixels, origin at the bottom left.
  Engine::Vec2 pointer{0.0f};
  /// Keyboard aim at this world point instead of the pointer's (scripted input); none aims with the pointer.
  std::optional<Engine::Vec2> aimPoint;
  /// Went down this frame: the melee button ("Fire2"), the grenade button ("Fire3"), the health-kit button.
  bool meleePressed = false;
  bool grenadePressed = false;
  bool healthKitPressed = false;
  /// Keys 1, 2 and 3 of the main keyboard row that went down this frame (emotes 0, 1 and 2).
  std::array<bool, 3> emotePressed{};
};

}  // namespace Orvane
