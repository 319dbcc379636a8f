/*
 * Drives the SDL input backend with a virtual joystick and checks what the engine's input then
 * reports: sticks, buttons, triggers, taps shorter than a frame, and a pad pulled out while in
 * use. A test sets control values on its own joystick handle, pumps SDL so that they become
 * events, and then ticks the application so that the input takes them in. The order matters: plug
 * in, run a frame, change the controls, run another frame, and only then look at the input. The
 * last test needs no device and checks the mapping functions alone.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/input/SdlGamepads.h"
#include "engine/input/SdlInputBackend.h"

namespace Engine {
namespace {

// A gamepad plugged in through SDL's virtual joystick, seen through the game controller interface.
class InputSdlGamepad : public ::testing::Test {
 protected:
  InputSdlGamepad() {
    auto backend = std::make_unique<SdlInputBackend>(ScreenMapping::Filling([] { return Vec2(640.0f, 480.0f); }));
    // SDL's queue is shared by the whole process, so events left by start-up or by an earlier test
    // are dropped before the first frame can see them.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ApplicationOptions options;
    options.input = std::move(backend);
    app_ = std::make_unique<Application>(std::move(options));
  }
  // This body runs before app_ is destroyed, so the pad is detached while the application still
  // exists.
  ~InputSdlGamepad() override {
    if (device_ >= 0) Unplug();
  }

  void Plug() {
    // One joystick axis and one button per controller enumerator, so that SetButton and SetAxis
    // can pass the enumerators straight on as indices.
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    // A failed ASSERT returns from Plug only; the calling test goes on.
    ASSERT_GE(device_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(device_);  // our own handle, to move its controls
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
  }
  void Unplug() {
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(device_);
    // At -1 the destructor knows there is nothing to detach. The joystick handle is closed by now,
    // so controls may be moved only between Plug and Unplug.
    device_ = -1;
  }
  void SetButton(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    SDL_PumpEvents();  // the virtual pad reports a change at the next update
  }
  void SetAxis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, value);
    SDL_PumpEvents();
  }
  /// A virtual pad's trigger spans the joystick axis's whole range: -32768 is let go, 32767 pulled fully.
  void SetTrigger(SDL_GameControllerAxis axis, float travel) {
    // Travel 0 to 1 maps linearly to the range, rounded to the nearest step: 0.45 gives 29490.75 -
    // 32768, which becomes -3277.
    SetAxis(axis, static_cast<Sint16>(std::lround(travel * 65535.0f - 32768.0f)));
  }
  void Frame() { app_->Tick(1.0 / 60.0); }
  const Input& input() const { return app_->input(); }

  std::unique_ptr<Application> app_;
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(InputSdlGamepad, PluggedInItsSticksButtonsAndTriggersReachTheNamedInput) {
  Frame();
  EXPECT_TRUE(input().gamepads().empty());
  Plug();
  Frame();
  ASSERT_EQ(input().gamepads().size(), 1u);
  EXPECT_FALSE(input().gamepads()[0].name.empty());

  SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL's stick pushed up
  SetButton(SDL_CONTROLLER_BUTTON_A, true);
  SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
  Frame();
  EXPECT_FLOAT_EQ(input().GetGamepadAxis(GamepadAxis::LeftX), 1.0f);
  EXPECT_FLOAT_EQ(input().GetGamepadAxis(GamepadAxis::LeftY), 1.0f) << "the engine's y is up";
  EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1.0f);
  EXPECT_EQ(input().GetAxisRaw("Vertical"), 1.0f);
  EXPECT_TRUE(input().GetButtonDown("Jump"));
  EXPECT_TRUE(input().GetButtonDown("Fire1")) << "the right trigger past half its travel";
  EXPECT_EQ(input().lastDevice(), InputDevice::Gamepad);

  SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.45f);  // above the release mark: still held
  Frame();
  EXPECT_TRUE(input().GetButton("Fire1"));
  EXPECT_NEAR(input().GetGamepadAxis(GamepadAxis::RightTrigger), 0.45f, 1e-3f);
  // Press and release have separate marks: 0.45 still held the button and 0.3 lets it go, while
  // the press came past half.
  SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f);
  SetButton(SDL_CONTROLLER_BUTTON_A, false);
  Frame();
  EXPECT_TRUE(input().GetButtonUp("Fire1"));
  EXPECT_TRUE(input().GetButtonUp("Jump"));
}

TEST_F(InputSdlGamepad, AButtonTappedBetweenTwoFramesIsPressedThenReleased) {
  Plug();
  Frame();
  SetButton(SDL_CONTROLLER_BUTTON_B, true);
  // SetButton pumps after each change, so press and release are two events waiting for the same
  // frame. With a single pump after both, SDL would see no change at all.
  SetButton(SDL_CONTROLLER_BUTTON_B, false);
  Frame();
  EXPECT_TRUE(input().GetKeyDown(Key::GamepadB));
  Frame();
  EXPECT_TRUE(input().GetKeyUp(Key::GamepadB));
}

TEST_F(InputSdlGamepad, UnpluggedWhileHeldItLetsGo) {
  Plug();
  Frame();
  SetButton(SDL_CONTROLLER_BUTTON_START, true);
  SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  Frame();
  ASSERT_TRUE(input().GetKey(Key::GamepadStart));
  // No release and no centred stick is sent first, so the key up and the zero axis below must come
  // from the removal itself.
  Unplug();
  Frame();
  EXPECT_TRUE(input().gamepads().empty());
  EXPECT_TRUE(input().GetKeyUp(Key::GamepadStart));
  EXPECT_EQ(input().GetGamepadAxis(GamepadAxis::RightX), 0.0f);
  Plug();  // and back again
  Frame();
  EXPECT_EQ(input().gamepads().size(), 1u);
}

TEST(InputSdlGamepadMapping, ButtonsAndAxisValues) {
  EXPECT_EQ(SdlGamepads::FromButton(SDL_CONTROLLER_BUTTON_A), Key::GamepadA);
  EXPECT_EQ(SdlGamepads::FromButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Key::GamepadDpadRight);
  EXPECT_EQ(SdlGamepads::FromButton(SDL_CONTROLLER_BUTTON_MISC1), Key::None);
  // SDL's y grows downwards and the engine's upwards, so the sign is turned.
  EXPECT_EQ(SdlGamepads::FromAxisValue(SDL_CONTROLLER_AXIS_RIGHTY, 32767), -1.0f);
  EXPECT_EQ(SdlGamepads::FromAxisValue(SDL_CONTROLLER_AXIS_LEFTX, -32768), -1.0f) << "clamped";
  // A trigger has no negative half; anything below zero reads as let go.
  EXPECT_EQ(SdlGamepads::FromAxisValue(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -5), 0.0f);
}

}  // namespace
}  // namespace Engine
