// The controls fed by SDL's own event queue, as a real window's are: a key tap, a click and a touch shorter than
// a frame each count once, and a gamepad (SDL's virtual joystick, plugged in while running) gives the same
// actions as the keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/SdlInputBackend.h"
#include "game/combat/ControlsFixture.h"
#include "game/combat/SdlEvents.h"

namespace Orvane {
namespace {

using Engine::Vec2;

// Puts the app on a real SDL input backend and drives it by queueing SDL events and then running a
// frame. The short-press tests queue press and release together, so both wait for the same frame,
// and a second frame shows the action gone. The event helper gets the same kWidth by kHeight size
// as the backend's mapping, so a point given in those units lands where the test means it to.
class ControlsSdl : public Testing::ControlsFixture {
 protected:
  void SetUp() override {
    // SDL's queue is shared by the whole process, so events left by an earlier test would
    // otherwise arrive as this test's input.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    app_->input().SetBackend(std::make_unique<Engine::SdlInputBackend>(
        Engine::ScreenMapping::Filling([] { return Vec2(kWidth, kHeight); })));
    input_ = nullptr;  // the scripted backend is gone
    Build(false);
  }

  static void KeyEvent(SDL_Scancode code, bool down) { Testing::SdlEvents::Key(code, down); }
  void MouseEvent(bool down, Vec2 at) const { events_.MouseButton(down, at); }
  // The finger id is the same for down and up, so both belong to one touch.
  void FingerEvent(bool down, Vec2 at) const { events_.Finger(7, down, at); }
  void PlugPad() {
    pad_ = std::make_unique<Testing::VirtualPad>();
    ASSERT_TRUE(pad_->plugged());
    // The pad gets a frame of its own before the test presses anything, as it arrives while the
    // game is running.
    Tick();
  }

  Testing::SdlEvents events_{Vec2(kWidth, kHeight)};
  std::unique_ptr<Testing::VirtualPad> pad_;
};

TEST_F(ControlsSdl, AKeyTapShorterThanAFrameJumpsForOneFrame) {
  Tick();
  KeyEvent(SDL_SCANCODE_SPACE, true);
  // The key is up again before the frame starts, so looking only at which keys are held would miss
  // the jump.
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
  FingerEvent(true, fire);
  FingerEvent(false, fire);
  Tick();
  EXPECT_EQ(controls_->mode(), ControlsMode::Touch) << "the touch brought the on-screen controls";
  EXPECT_TRUE(controls_->shootingplayer);
  Tick();
  EXPECT_FALSE(controls_->shootingplayer);
}

TEST_F(ControlsSdl, AGamepadPluggedInGivesTheActionsOfTheKeys) {
  PlugPad();
  pad_->Button(SDL_CONTROLLER_BUTTON_A, true);
  pad_->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  // Dividing -32768 by 32767 would give slightly less than -1, yet the test below expects exactly
  // -1.
  pad_->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  pad_->Axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // SDL's stick pushed up
  Tick();
  EXPECT_EQ(controls_->mode(), ControlsMode::Gamepad);
  const PlayerInput read = controls_->Read();
  EXPECT_TRUE(read.jump);
  EXPECT_TRUE(read.shootingplayer);
  EXPECT_EQ(read.horizontalRaw, -1.0f);
  EXPECT_FLOAT_EQ(read.aimY, 1.0f);
  EXPECT_TRUE(read.stickControls);

  pad_->Button(SDL_CONTROLLER_BUTTON_X, true);
  pad_->Button(SDL_CONTROLLER_BUTTON_Y, true);
  Tick();
  EXPECT_TRUE(controls_->Read().meleePressed);
  EXPECT_TRUE(controls_->Read().healthKitPressed);
  // X is still held here, so meleePressed has to follow the moment of pressing and not the held
  // state.
  Tick();
  EXPECT_FALSE(controls_->Read().meleePressed) << "pressed once";

  // The pad's stick and buttons were never released, and the key must still win the mode.
  KeyEvent(SDL_SCANCODE_D, true);
  Tick();
  EXPECT_EQ(controls_->mode(), ControlsMode::Keyboard) << "the keyboard takes over when used";
  KeyEvent(SDL_SCANCODE_D, false);
}

}  // namespace
}  // namespace Orvane
