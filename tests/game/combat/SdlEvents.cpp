/*
 * Feeds tests with SDL input by two routes. Keys, the mouse and fingers are built as SDL events
 * and pushed onto its queue, with y turned over because callers measure from the bottom of the
 * screen and SDL from the top. The pad instead sets the state of a virtual joystick and pumps, so
 * that SDL turns each change into events at once.
 */
#include "game/combat/SdlEvents.h"

#include <gtest/gtest.h>

namespace Orvane::Testing {

namespace {
void Push(SDL_Event event) { EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
}  // namespace

void SdlEvents::Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  Push(e);
}

void SdlEvents::MouseMotion(Engine::Vec2 at) const {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<int>(at.x);
  e.motion.y = WindowY(at.y);
  Push(e);
}

void SdlEvents::MouseButton(bool down, Engine::Vec2 at) const {
  MouseMotion(at);
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<int>(at.x);
  e.button.y = WindowY(at.y);
  Push(e);
}

// SDL gives touches as fractions of the window from its top left: on an 800 by 600 screen, (200,
// 150) becomes (0.25, 0.75).
void SdlEvents::Finger(SDL_FingerID finger, bool down, Engine::Vec2 at) const {
  SDL_Event e{};
  e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = at.x / screen_.x;
  e.tfinger.y = 1.0f - at.y / screen_.y;
  Push(e);
}

// On either failure it returns before touching an axis, and plugged() stays false. If only the
// opening fails, device_ is still set, so the destructor detaches it.
VirtualPad::VirtualPad() {
  device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
  EXPECT_GE(device_, 0) << SDL_GetError();
  if (device_ < 0) return;
  joystick_ = SDL_JoystickOpen(device_);
  EXPECT_NE(joystick_, nullptr) << SDL_GetError();
  if (!joystick_) return;
  Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerReleased);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
}

// The handle is closed before its device is detached.
VirtualPad::~VirtualPad() {
  if (joystick_) SDL_JoystickClose(joystick_);
  if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
}

void VirtualPad::Button(SDL_GameControllerButton button, bool down) {
  SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  SDL_PumpEvents();
}

void VirtualPad::Axis(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_JoystickSetVirtualAxis(joystick_, axis, value);
  SDL_PumpEvents();
}

}  // namespace Orvane::Testing
