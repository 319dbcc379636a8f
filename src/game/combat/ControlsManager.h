#pragma once
// The local player's controls, gathered once per frame into the few values the combatant and the match
// interface read. Touch mode reads the two on-screen sticks and the on-screen buttons; keyboard mode reads the
// engine's named axes and buttons ("Horizontal", "Vertical", "Jump", "Fire1") and the Tab key. One per match
// scene, created after its sticks so that it reads their values of the same frame.
#include "engine/core/Component.h"
#include "game/combat/PlayerControls.h"

namespace Orvane {

class Joystick;

class ControlsManager : public Engine::Component, public PlayerControls {
 public:
  // --- Settings ----------------------------------------------------------------------------------------------
  /// Touch mode when true, keyboard mode when false. Set by the match manager at its start.
  bool mobileControls = false;
  /// The on-screen sticks; required in both modes.
  Joystick* moveStick = nullptr;
  Joystick* shootStick = nullptr;
  /// Touch mode: `jump` comes from the move stick pushed high and far enough, instead of the jump button.
  bool enableMoveStickJumping = false;
  /// Touch mode: the least vertical stick value of a stick jump.
  float jumpingYStart = 0.5f;
  /// Touch mode: the least stick travel (`progress`) of a stick jump.
  float jumpingThreshold = 0.8f;

  // --- Values read by the combatant and the match interface ---------------------------------------------------
  /// Smoothed movement axes (touch: the move stick's values).
  float horizontal = 0.0f;
  float vertical = 0.0f;
  /// -1, 0 or 1.
  float horizontalRaw = 0.0f;
  float verticalRaw = 0.0f;
  /// Jump requested this frame.
  bool jump = false;
  /// The fire button is held.
  bool shootingplayer = false;
  /// The shoot stick's values.
  float aimX = 0.0f;
  float aimY = 0.0f;
  bool showScoreboard = false;

  void Update() override;

  /// This frame's values as the combatant reads them.
  PlayerInput Read() const override;
  void SetMobileControls(bool touch) override { mobileControls = touch; }

  // Bound to the on-screen buttons, called at their press (true) and release (false).
  void Jump(bool enable) { jump = enable; }
  void ShowScoreBoard(bool show) { showScoreboard = show; }
  void Shoot(bool enable);

 private:
  void ReadTouch(float sx, float sy);
  void ReadKeyboard();
  /// Keyboard mode: whether "Fire1" fires. A mouse press that went to an on-screen widget does not.
  bool MouseFireHeld();

  bool fireButtonHeld_ = false;
  bool fire1OnWidget_ = false;
};

}  // namespace Orvane
