/*
 * Turns the frame's input into the manager's public fields, which Read copies out for the
 * combatant. FollowDevice picks the mode, the on-screen buttons' callbacks store presses and
 * holds, and Update then fills the fields by that mode, so Read is current only after Update.
 * Action presses wait in flags that Update clears as it takes them, while fire, jump and
 * scoreboard are held states.
 */
#include "game/combat/ControlsManager.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/render/ui/EventSystem.h"
#include "game/combat/Joystick.h"

namespace Orvane {

namespace {
using Engine::Key;

// There is no dead zone: 0.05 already gives 1.
float Sign(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

// Takes a press an on-screen button left since the last update.
bool Take(bool& latch) { return std::exchange(latch, false); }

// The order matches the indexes of `emotePressed` and `emoteButtons_`; a new emote needs all three
// extended.
constexpr const char* kEmoteButtons[] = {"Emote1", "Emote2", "Emote3"};

// Relies on the enum's order: only keys from A to F12 are looked at, and mouse keys within that
// range are skipped.
bool KeyboardKeyWentDown(const Engine::Input& input) {
  for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::F12); ++k) {
    const Key key = static_cast<Key>(k);
    if (!Engine::IsMouseKey(key) && input.GetKeyDown(key)) return true;
  }
  return false;
}

bool MouseButtonWentDown(const Engine::Input& input) {
  return input.GetKeyDown(Key::Mouse0) || input.GetKeyDown(Key::Mouse1) || input.GetKeyDown(Key::Mouse2);
}
}  // namespace

void ControlsManager::SetMobileControls(bool touch) {
  mouseDrivesTouch_ = touch;
  SetMode(touch ? ControlsMode::Touch : ControlsMode::Keyboard);
}

// `mode_` is set first because mobileControls() reads it. FollowDevice may ask for the same mode
// frame after frame, so the panel is switched only when its state differs.
void ControlsManager::SetMode(ControlsMode mode) {
  mode_ = mode;
  if (touchPanel && touchPanel->activeSelf() != mobileControls()) touchPanel->SetActive(mobileControls());
}

void ControlsManager::FollowDevice() {
  const Engine::Input& input = app().input();
  const Engine::Vec2 pointer = input.pointerPosition();
  const bool pointerMoved = pointer != lastPointer_;
  // Stored whatever the device, so that movement from earlier touch or gamepad frames is not taken
  // for a mouse move later.
  lastPointer_ = pointer;
  switch (input.lastDevice()) {
    case Engine::InputDevice::Touch:
      SetMode(ControlsMode::Touch);
      return;
    case Engine::InputDevice::Gamepad:
      SetMode(ControlsMode::Gamepad);
      return;
    case Engine::InputDevice::KeyboardMouse:
      // Only what was used this frame switches: a phone starts in touch mode without ever touching a key.
      if (KeyboardKeyWentDown(input)) {
        SetMode(ControlsMode::Keyboard);
      } else if (MouseButtonWentDown(input) || pointerMoved) {
        // A key press in the same frame wins over the mouse. With `mouseDrivesTouch_` set, the
        // next mouse move or click brings touch mode back.
        SetMode(mouseDrivesTouch_ ? ControlsMode::Touch : ControlsMode::Keyboard);
      }
      return;
  }
}

// Both fields are needed: ReadNamed recomputes `shootingplayer` each frame from `fireButtonHeld_`,
// while in touch mode Update leaves the value set here until the release.
void ControlsManager::Shoot(bool enable) {
  fireButtonHeld_ = enable;
  shootingplayer = enable;
}

void ControlsManager::Update() {
  const float sx = moveStick ? moveStick->xValue : 0.0f;
  const float sy = moveStick ? moveStick->yValue : 0.0f;
  // Taken before the mode's reader runs, because ReadNamed adds the named buttons to these values.
  meleePressed = Take(meleeButton_);
  grenadePressed = Take(grenadeButton_);
  healthKitPressed = Take(healthKitButton_);
  pausePressed = Take(pauseButton_);
  const Engine::Input& input = app().input();
  for (size_t i = 0; i < emotePressed.size(); ++i) {
    emotePressed[i] = Take(emoteButtons_[i]) || input.GetButtonDown(kEmoteButtons[i]);
  }
  if (mode_ == ControlsMode::Touch) {
    ReadTouch(sx, sy);
  } else {
    ReadNamed();
  }
  if (mode_ == ControlsMode::Gamepad) {
    AimWithRightStick();
  } else {
    aimX = shootStick ? shootStick->xValue : 0.0f;
    aimY = shootStick ? shootStick->yValue : 0.0f;
  }
}

// The pointer is fetched at the time of the call; the rest are the fields as they stand. Pause and
// scoreboard are not passed on.
PlayerInput ControlsManager::Read() const {
  PlayerInput read;
  read.horizontal = horizontal;
  read.vertical = vertical;
  read.horizontalRaw = horizontalRaw;
  read.verticalRaw = verticalRaw;
  read.jump = jump;
  read.shootingplayer = shootingplayer;
  read.aimX = aimX;
  read.aimY = aimY;
  read.stickControls = mode_ != ControlsMode::Keyboard;
  read.pointer = app().input().pointerPosition();
  read.meleePressed = meleePressed;
  read.grenadePressed = grenadePressed;
  read.healthKitPressed = healthKitPressed;
  read.emotePressed = emotePressed;
  return read;
}

void ControlsManager::ReadTouch(float sx, float sy) {
  horizontal = sx;
  vertical = sy;
  horizontalRaw = Sign(sx);
  verticalRaw = Sign(sy);
  // When set, this overwrites the jump button's value each frame. With the defaults, a height of
  // 0.6 and a travel of 0.9 jump, but a travel of 0.7 does not.
  if (enableMoveStickJumping) {
    const float travel = moveStick ? moveStick->progress : 0.0f;
    jump = sy >= jumpingYStart && travel >= jumpingThreshold;
  }
}

void ControlsManager::ReadNamed() {
  const Engine::Input& input = app().input();
  horizontal = input.GetAxis("Horizontal");
  vertical = input.GetAxis("Vertical");
  horizontalRaw = input.GetAxisRaw("Horizontal");
  verticalRaw = input.GetAxisRaw("Vertical");
  // Held, not only pressed: the combatant tries every frame and only a grounded jump goes through.
  jump = input.GetButton("Jump");
  showScoreboard = input.GetButton("Scoreboard");
  // Without the on-screen buttons the player fires with "Fire1"; the fire button still counts.
  shootingplayer = fireButtonHeld_ || Fire1Held();
  meleePressed = meleePressed || input.GetButtonDown("Fire2");
  grenadePressed = grenadePressed || input.GetButtonDown("Fire3");
  healthKitPressed = healthKitPressed || input.GetButtonDown("HealthKit");
}

void ControlsManager::AimWithRightStick() {
  const Engine::Input& input = app().input();
  // At the default dead zone of 0.25, (0.1, 0.2) has length 0.22 and keeps the old aim; (0.2, 0.2)
  // has 0.28 and replaces it.
  const Engine::Vec2 stick(input.GetGamepadAxis(Engine::GamepadAxis::RightX),
                           input.GetGamepadAxis(Engine::GamepadAxis::RightY));
  // A stick let go springs back to the centre; the aim stays where it pointed.
  if (glm::length(stick) >= gamepadAimDeadZone) gamepadAim_ = stick;
  aimX = gamepadAim_.x;
  aimY = gamepadAim_.y;
}

bool ControlsManager::Fire1Held() {
  const Engine::Input& input = app().input();
  // Decided at the press and kept for the whole hold, so dragging off a widget does not start
  // firing. A "Fire1" press without a pointer press, as from a gamepad, is not blocked by a widget
  // under the pointer.
  if (input.GetButtonDown("Fire1")) {
    const Engine::Renderer& screen = app().renderer();
    fire1OnWidget_ = input.pointerWentDown() &&
                     Engine::EventSystem::WidgetAt(scene(), input.pointerPosition(), screen.width(), screen.height());
  }
  return input.GetButton("Fire1") && !fire1OnWidget_;
}

}  // namespace Orvane
