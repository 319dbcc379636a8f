#pragma once
// The local player's controls, gathered once per frame into the values the combatant and the match interface
// read. Keyboard and mouse, a gamepad and the on-screen touch controls all work at once; the controls follow
// whichever the player used last:
// - touch: the move and shoot sticks and the on-screen buttons (the panel shows only in this mode);
// - keyboard and mouse: the engine's named axes and buttons ("Horizontal", "Vertical", "Jump", "Fire1" fire,
//   "Fire2" melee, "Fire3" grenade) and the game's ("HealthKit", "Scoreboard", "Emote1" to "Emote3"), aiming
//   with the pointer;
// - gamepad: the same named inputs (their pad buttons and the left stick), aiming with the right stick.
// With the match's useMobileControls the mouse works the on-screen controls as a finger instead. The on-screen
// fire, melee, grenade, kit and emote buttons and the emote keys count in every mode. One per match scene, created
// after its sticks and buttons so that it reads what they got in the same frame.
#include <array>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "game/combat/PlayerControls.h"

namespace Engine {
class Object;
}

namespace Orvane {

class Joystick;

enum class ControlsMode { Keyboard, Gamepad, Touch };

class ControlsManager : public Engine::Component, public PlayerControls {
 public:
  // --- Settings ----------------------------------------------------------------------------------------------
  /// The on-screen sticks; required in every mode.
  Joystick* moveStick = nullptr;
  Joystick* shootStick = nullptr;
  /// The on-screen controls' panel, shown in touch mode only; none leaves what is shown alone.
  Engine::Object* touchPanel = nullptr;
  /// Touch mode: `jump` comes from the move stick pushed high and far enough, instead of the jump button.
  bool enableMoveStickJumping = false;
  /// Touch mode: the least vertical stick value of a stick jump.
  float jumpingYStart = 0.5f;
  /// Touch mode: the least stick travel (`progress`) of a stick jump.
  float jumpingThreshold = 0.8f;
  /// Gamepad mode: a right stick nearer the centre than this keeps the last aim.
  float gamepadAimDeadZone = 0.25f;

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
  /// The shoot stick's values (gamepad mode: the right stick's).
  float aimX = 0.0f;
  float aimY = 0.0f;
  bool showScoreboard = false;
  /// Went down this frame: melee, grenade, health kit, and the emotes 1 to 3.
  bool meleePressed = false;
  bool grenadePressed = false;
  bool healthKitPressed = false;
  std::array<bool, 3> emotePressed{};
  /// The on-screen pause button went down this frame (the pause menu reads the key "Pause" itself).
  bool pausePressed = false;

  /// The controls in use.
  ControlsMode mode() const { return mode_; }
  /// Touch mode.
  bool mobileControls() const { return mode_ == ControlsMode::Touch; }

  void Update() override;

  /// Switches to the controls the player used this frame, if any. Runs before the event system (see
  /// ControlsDeviceFollower), so that a first touch on the hidden panel finds it shown.
  void FollowDevice();

  /// This frame's values as the combatant reads them.
  PlayerInput Read() const override;
  /// The match's choice: touch controls from the start, worked by the mouse too; else keyboard and mouse.
  void SetMobileControls(bool touch) override;

  // Bound to the on-screen buttons, called at their press (true) and release (false).
  void Jump(bool enable) { jump = enable; }
  void ShowScoreBoard(bool show) { showScoreboard = show; }
  void Shoot(bool enable);
  // Bound to the on-screen action buttons: a press counts in the next update.
  void PressMelee() { meleeButton_ = true; }
  void PressGrenade() { grenadeButton_ = true; }
  void PressHealthKit() { healthKitButton_ = true; }
  void PressEmote(size_t emote) { emoteButtons_.at(emote) = true; }
  void PressPause() { pauseButton_ = true; }

 private:
  void SetMode(ControlsMode mode);
  void ReadTouch(float sx, float sy);
  /// Keyboard and gamepad modes: the named axes and buttons.
  void ReadNamed();
  void AimWithRightStick();
  /// Whether "Fire1" fires. A mouse press that went to an on-screen widget does not.
  bool Fire1Held();

  ControlsMode mode_ = ControlsMode::Keyboard;
  bool mouseDrivesTouch_ = false;
  Engine::Vec2 lastPointer_{0.0f};
  Engine::Vec2 gamepadAim_{0.0f};
  bool fireButtonHeld_ = false;
  bool fire1OnWidget_ = false;
  bool meleeButton_ = false;
  bool grenadeButton_ = false;
  bool healthKitButton_ = false;
  std::array<bool, 3> emoteButtons_{};
  bool pauseButton_ = false;
};

}  // namespace Orvane
