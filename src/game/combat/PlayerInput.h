#pragma once
// What the local player's controls hold in one frame, as the combatant's per-frame step reads it. Touch,
// gamepad and keyboard sources fill the same record; `stickControls` tells the combatant which values apply.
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
  /// Stick aim: the shoot stick's values (the right stick's with a gamepad), each -1..1; (0, 0) when the shoot
  /// stick is released and centred.
  float aimX = 0.0f;
  float aimY = 0.0f;
  /// Aim with (aimX, aimY) and move with the smoothed axes, as on a touch screen or a gamepad; otherwise aim at
  /// the pointer and move with the raw axes, as with keyboard and mouse.
  bool stickControls = false;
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
