// The controls fed by SDL's own event queue, as a real window's are: a key tap, a click and a touch shorter than
// a frame each count once, and a gamepad (SDL's virtual joystick, plugged in while running) gives the same
// actions as the keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/SdlInputBackend.h"
#include "game/combat/ControlsFixture.h"

namespace Orvane {
namespace {

using Engine::Vec2;

class ControlsSdl : public Testing::ControlsFixture {
 protected:
  void SetUp() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    app_->input().SetBackend(std::make_unique<Engine::SdlInputBackend>(
        Engine::ScreenMapping::Filling([] { return Vec2(kWidth, kHeight); })));
    input_ = nullptr;  // the scripted backend is gone
    Build(false);
  }
  void TearDown() override {
    if (pad_) {
      SDL_JoystickClose(pad_);
      SDL_JoystickDetachVirtual(padDevice_);
    }
  }

  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static void KeyEvent(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    Push(e);
  }
  /// A mouse button at screen pixels `at` (origin bottom-left).
  static void MouseEvent(bool down, Vec2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(kHeight - at.y);
    Push(e);
  }
  static void FingerEvent(Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / kWidth;
    e.tfinger.y = 1.0f - at.y / kHeight;
    Push(e);
  }
  void PlugPad() {
    padDevice_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(padDevice_, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(padDevice_);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
    Tick();
  }
  void PadButton(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0);
    SDL_PumpEvents();
  }
  void PadAxis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(pad_, axis, value);
    SDL_PumpEvents();
  }

  int padDevice_ = -1;
  SDL_Joystick* pad_ = nullptr;
};

TEST_F(ControlsSdl, AKeyTapShorterThanAFrameJumpsForOneFrame) {
  Tick();
  KeyEvent(SDL_SCANCODE_SPACE, true);
  KeyEvent(SDL_SCANCODE_SPACE, false);
  Tick();
  EXPECT_TRUE(controls_->jump);
  Tick();
  EXPECT_FALSE(controls_->jump);
}

TEST_F(ControlsSdl, AClickShorterThanAFrameFiresForOneFrame) {
  Tick();
  MouseEvent(true, {640.0f, 400.0f});
  MouseEvent(false, {640.0f, 400.0f});
  Tick();
  EXPECT_TRUE(controls_->shootingplayer);
  Tick();
  EXPECT_FALSE(controls_->shootingplayer);
}

TEST_F(ControlsSdl, ATouchShorterThanAFrameOnTheFireButtonFiresForOneFrame) {
  Tick();
  const Vec2 fire = CentreOf(button("FireButton"));
  FingerEvent(SDL_FINGERDOWN, fire);
  FingerEvent(SDL_FINGERUP, fire);
  Tick();
  EXPECT_EQ(controls_->mode(), ControlsMode::Touch) << "the touch brought the on-screen controls";
  EXPECT_TRUE(controls_->shootingplayer);
  Tick();
  EXPECT_FALSE(controls_->shootingplayer);
}

TEST_F(ControlsSdl, AGamepadPluggedInGivesTheActionsOfTheKeys) {
  PlugPad();
  PadButton(SDL_CONTROLLER_BUTTON_A, true);
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // SDL's stick pushed up
  Tick();
  EXPECT_EQ(controls_->mode(), ControlsMode::Gamepad);
  const PlayerInput read = controls_->Read();
  EXPECT_TRUE(read.jump);
  EXPECT_TRUE(read.shootingplayer);
  EXPECT_EQ(read.horizontalRaw, -1.0f);
  EXPECT_FLOAT_EQ(read.aimY, 1.0f);
  EXPECT_TRUE(read.stickControls);

  PadButton(SDL_CONTROLLER_BUTTON_X, true);
  PadButton(SDL_CONTROLLER_BUTTON_Y, true);
  Tick();
  EXPECT_TRUE(controls_->Read().meleePressed);
  EXPECT_TRUE(controls_->Read().healthKitPressed);
  Tick();
  EXPECT_FALSE(controls_->Read().meleePressed) << "pressed once";

  KeyEvent(SDL_SCANCODE_D, true);
  Tick();
  EXPECT_EQ(controls_->mode(), ControlsMode::Keyboard) << "the keyboard takes over when used";
  KeyEvent(SDL_SCANCODE_D, false);
}

}  // namespace
}  // namespace Orvane
