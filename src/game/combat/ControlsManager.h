#pragma once
// The local player's controls, gathered once per frame into the values the combatant and the match interface
// read. Touch mode reads the two on-screen sticks and the on-screen buttons; keyboard mode reads the engine's
// named axes and buttons ("Horizontal", "Vertical", "Jump", "Fire1" to fire, "Fire2" melee, "Fire3" grenade)
// and the keys Tab (scoreboard) and H (health kit). The on-screen fire, melee, grenade and kit buttons count in
// either mode, the keys 1 to 3 (emotes) too, and the shoot stick always aims. One per match scene, created after
// its sticks and buttons so that it reads what they got in the same frame.
#include <array>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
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

  // --- Values of the frame -----------------------------------------------------------------------------------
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
  /// Went down this frame: melee, grenade, health kit, and the emotes 1 to 3.
  bool meleePressed = false;
  bool grenadePressed = false;
  bool healthKitPressed = false;
  std::array<bool, 3> emotePressed{};

  void Update() override;

  /// This frame's values as the combatant reads them.
  PlayerInput Read() const override;
  void SetMobileControls(bool touch) override { mobileControls = touch; }

  // Bound to the on-screen buttons, called at their press (true) and release (false).
  void Jump(bool enable) { jump = enable; }
  void ShowScoreBoard(bool show) { showScoreboard = show; }
  void Shoot(bool enable);
  // Bound to the on-screen action buttons: a press counts in the next update.
  void PressMelee() { meleeButton_ = true; }
  void PressGrenade() { grenadeButton_ = true; }
  void PressHealthKit() { healthKitButton_ = true; }

 private:
  void ReadTouch(float sx, float sy);
  void ReadKeyboard();
  /// Keyboard mode: whether "Fire1" fires. A mouse press that went to an on-screen widget does not.
  bool MouseFireHeld();

  bool fireButtonHeld_ = false;
  bool fire1OnWidget_ = false;
  bool meleeButton_ = false;
  bool grenadeButton_ = false;
  bool healthKitButton_ = false;
};

}  // namespace Orvane
