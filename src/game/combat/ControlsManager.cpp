#include "game/combat/ControlsManager.h"

#include <utility>

#include "engine/core/Application.h"
#include "engine/render/ui/EventSystem.h"
#include "game/combat/Joystick.h"

namespace Orvane {

namespace {
float Sign(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

// Takes a press an on-screen button left since the last update.
bool Take(bool& latch) { return std::exchange(latch, false); }
}  // namespace

void ControlsManager::Shoot(bool enable) {
  fireButtonHeld_ = enable;
  shootingplayer = enable;
}

void ControlsManager::Update() {
  const float sx = moveStick ? moveStick->xValue : 0.0f;
  const float sy = moveStick ? moveStick->yValue : 0.0f;
  meleePressed = Take(meleeButton_);
  grenadePressed = Take(grenadeButton_);
  healthKitPressed = Take(healthKitButton_);
  if (mobileControls) {
    ReadTouch(sx, sy);
  } else {
    ReadKeyboard();
  }
  aimX = shootStick ? shootStick->xValue : 0.0f;
  aimY = shootStick ? shootStick->yValue : 0.0f;
  const Engine::Input& input = app().input();
  emotePressed = {input.GetKeyDown(Engine::Key::Alpha1), input.GetKeyDown(Engine::Key::Alpha2),
                  input.GetKeyDown(Engine::Key::Alpha3)};
}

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
  if (enableMoveStickJumping) {
    const float travel = moveStick ? moveStick->progress : 0.0f;
    jump = sy >= jumpingYStart && travel >= jumpingThreshold;
  }
}

void ControlsManager::ReadKeyboard() {
  const Engine::Input& input = app().input();
  horizontal = input.GetAxis("Horizontal");
  vertical = input.GetAxis("Vertical");
  horizontalRaw = input.GetAxisRaw("Horizontal");
  verticalRaw = input.GetAxisRaw("Vertical");
  // Held, not only pressed: the combatant tries every frame and only a grounded jump goes through.
  jump = input.GetButton("Jump");
  showScoreboard = input.GetKey(Engine::Key::Tab);
  // Without the on-screen buttons a desktop player fires with "Fire1"; the fire button still counts.
  shootingplayer = fireButtonHeld_ || MouseFireHeld();
  meleePressed = meleePressed || input.GetButtonDown("Fire2");
  grenadePressed = grenadePressed || input.GetButtonDown("Fire3");
  healthKitPressed = healthKitPressed || input.GetKeyDown(Engine::Key::H);
}

bool ControlsManager::MouseFireHeld() {
  const Engine::Input& input = app().input();
  if (input.GetButtonDown("Fire1")) {
    const Engine::Renderer& screen = app().renderer();
    fire1OnWidget_ = input.pointerWentDown() &&
                     Engine::EventSystem::WidgetAt(scene(), input.pointerPosition(), screen.width(), screen.height());
  }
  return input.GetButton("Fire1") && !fire1OnWidget_;
}

}  // namespace Orvane
