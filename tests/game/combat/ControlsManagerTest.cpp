// The controls' values in both modes, fed the way a player's hands feed them: a finger (the pointer) on the
// on-screen sticks and buttons, or held keys and mouse buttons through the engine's named inputs.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/ui/UIButton.h"
#include "game/combat/ControlsFixture.h"

namespace Orvane {
namespace {

using Engine::Key;
using Engine::Vec2;
using Testing::ControlsFixture;

// These tests push one frame of input at a time into the controls and compare what comes out, both
// in the controls' own fields and in the record that Read() returns. The expectations after a
// Pointer, Fingers or Keys call look at the frame which that call ran, so the order of the calls
// is the timeline of the test. One fixture is built with touch controls and one with the keyboard,
// while a third lets each test choose, so that it can watch the mode change. Two rules run through
// the checks: actions such as melee are true for one frame per press, while values such as fire
// and jump last as long as they are held.
class ControlsTouch : public ControlsFixture {
 protected:
  void SetUp() override { Build(true); }
  /// One frame with the finger on the move stick at (x, y) of its range.
  void MoveStickAt(float x, float y) {
    // Scaling by restriction turns a share of the stick's range into pixels, so a test can expect
    // back the numbers it passed in, whatever the size of the stick.
    Pointer(At(moveStick(), Vec2(x, y) * moveStick().restriction), true);
  }
};

TEST_F(ControlsTouch, AxesAreTheMoveSticksValuesAndTheirSigns) {
  // The offset (0.6, 0.8) has length 1.0, the very rim of the range, and both parts must still
  // come through unchanged.
  MoveStickAt(0.6f, 0.8f);
  EXPECT_NEAR(controls_->horizontal, 0.6f, 1e-5f);
  EXPECT_NEAR(controls_->vertical, 0.8f, 1e-5f);
  EXPECT_EQ(controls_->horizontalRaw, 1.0f);
  EXPECT_EQ(controls_->verticalRaw, 1.0f);

  // A push of 5 percent already gives a full raw -1, because the raw axes carry the sign alone. An
  // untouched axis has to give 0, not a sign.
  MoveStickAt(-0.05f, 0.0f);
  EXPECT_NEAR(controls_->horizontal, -0.05f, 1e-5f);
  EXPECT_EQ(controls_->horizontalRaw, -1.0f);
  EXPECT_EQ(controls_->verticalRaw, 0.0f);
}

TEST_F(ControlsTouch, TheRecordAimsWithTheStick) { EXPECT_TRUE(controls_->Read().stickControls); }

TEST_F(ControlsTouch, AimIsTheShootSticksValuesAndAReleasedStickThatSnapsBackAimsNowhere) {
  Pointer(At(shootStick(), Vec2(-0.3f, 0.4f) * shootStick().restriction), true);
  EXPECT_NEAR(controls_->aimX, -0.3f, 1e-5f);
  EXPECT_NEAR(controls_->aimY, 0.4f, 1e-5f);
  // The release happens at the same point as the press, so the aim can drop to zero only because
  // the finger was lifted, not because it moved.
  Pointer(At(shootStick(), Vec2(-0.3f, 0.4f) * shootStick().restriction), false);
  EXPECT_EQ(controls_->aimX, 0.0f);
  EXPECT_EQ(controls_->aimY, 0.0f);
  EXPECT_FALSE(controls_->shootingplayer) << "the shoot stick aims; only the fire button fires";
}

TEST_F(ControlsTouch, AReleasedShootStickThatStaysKeepsTheLastAim) {
  shootStick().snapsBack = false;
  Pointer(At(shootStick(), Vec2(0.7f, 0.0f) * shootStick().restriction), true);
  Pointer(At(shootStick(), Vec2(0.7f, 0.0f) * shootStick().restriction), false);
  // With snapsBack off the release leaves the values alone. The five idle frames check that no
  // later update clears them either.
  Tick(5);
  EXPECT_NEAR(controls_->aimX, 0.7f, 1e-5f);
  EXPECT_EQ(controls_->aimY, 0.0f);
}

TEST_F(ControlsTouch, ActionButtonsArePressedForOneFrame) {
  struct Case {
    const char* button;
    // A pointer to member lets one loop body read a different field of the record for each button.
    bool PlayerInput::*pressed;
  };
  for (const Case& c : {Case{"MeleeButton", &PlayerInput::meleePressed},
                        Case{"GrenadeButton", &PlayerInput::grenadePressed},
                        Case{"HealthKitButton", &PlayerInput::healthKitPressed}}) {
    SCOPED_TRACE(c.button);
    const Vec2 at = CentreOf(button(c.button));
    Pointer(at, true);
    EXPECT_TRUE(controls_->Read().*c.pressed);
    Pointer(at, true);
    EXPECT_FALSE(controls_->Read().*c.pressed) << "held on, it is not pressed again";
    // Lifting the finger also prepares the next case: a press still held here would reach the next
    // button as a drag, not as a new press.
    Pointer(at, false);
    EXPECT_FALSE(controls_->Read().*c.pressed);
  }
}

TEST_F(ControlsTouch, EmoteAndPauseButtonsArePressedForOneFrame) {
  const char* emotes[] = {"Emote1Button", "Emote2Button", "Emote3Button"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(emotes[i]);
    const Vec2 at = CentreOf(button(emotes[i]));
    Pointer(at, true);
    // Comparing the whole array also catches a button that sets a neighbour's flag. For i = 1 the
    // record must be exactly {false, true, false}.
    std::array<bool, 3> only{};
    only[i] = true;
    EXPECT_EQ(controls_->Read().emotePressed, only);
    Pointer(at, false);
    EXPECT_EQ(controls_->Read().emotePressed, (std::array<bool, 3>{}));
  }
  const Vec2 pause = CentreOf(button("PauseButton"));
  Pointer(pause, true);
  // Pause is read from the controls themselves, whereas the emotes above are read from the record.
  EXPECT_TRUE(controls_->pausePressed);
  Pointer(pause, true);
  EXPECT_FALSE(controls_->pausePressed) << "held on, it is not pressed again";
  Pointer(pause, false);
}

TEST_F(ControlsTouch, ButtonsHoldTheirValuesFromPressToRelease) {
  struct Case {
    const char* button;
    bool ControlsManager::*value;
  };
  for (const Case& c : {Case{"FireButton", &ControlsManager::shootingplayer},
                        Case{"JumpButton", &ControlsManager::jump},
                        Case{"ScoreboardButton", &ControlsManager::showScoreboard}}) {
    SCOPED_TRACE(c.button);
    const Vec2 at = CentreOf(button(c.button));
    Pointer(at, true);
    EXPECT_TRUE(controls_->*c.value);
    Pointer(at + Vec2(3.0f, 0.0f), true);
    Tick(3);  // nothing queued: the finger is lifted
    EXPECT_FALSE(controls_->*c.value);
    Pointer(at, true);
    Pointer(at + Vec2(500.0f, 300.0f), true);  // slides off the button, still down
    EXPECT_TRUE(controls_->*c.value) << "released only when the finger is lifted";
    Pointer(at + Vec2(500.0f, 300.0f), false);
    EXPECT_FALSE(controls_->*c.value);
  }
}

TEST_F(ControlsTouch, TwoFingersHoldTheMoveStickAndTheFireButtonAtOnce) {
  const Vec2 stick = CentreOf(moveStick());
  const Vec2 fire = CentreOf(button("FireButton"));
  const float r = moveStick().restriction;
  // Finger 11 lands on the stick's centre, which gives no push, so the value in the next frame
  // comes from its movement alone.
  Fingers({Down(11, stick)});
  // Both events fall in one frame: moving half of r to the right gives horizontal 0.5, while
  // finger 12 presses fire.
  Fingers({Move(11, stick + Vec2(0.5f * r, 0.0f)), Down(12, fire)});
  EXPECT_NEAR(controls_->horizontal, 0.5f, 1e-5f);
  EXPECT_TRUE(controls_->shootingplayer);
  // Both fingers move in this frame. A stick that took its position from whichever finger moved
  // last would be dragged towards the fire button and miss -0.7.
  Fingers({Move(11, stick + Vec2(-0.7f * r, 0.0f)), Move(12, fire + Vec2(4.0f, 4.0f))});
  EXPECT_NEAR(controls_->horizontal, -0.7f, 1e-5f) << "the stick follows its own finger only";
  EXPECT_TRUE(controls_->shootingplayer);
  Fingers({Up(12, fire)});
  EXPECT_FALSE(controls_->shootingplayer) << "lifting one finger lets go of its button alone";
  EXPECT_NEAR(controls_->horizontal, -0.7f, 1e-5f);
  EXPECT_TRUE(moveStick().isHolding);
  Fingers({Up(11, stick)});
  EXPECT_EQ(controls_->horizontal, 0.0f);
}

TEST_F(ControlsTouch, TheMouseIsOneMoreFingerBesideTheRealOnes) {
  const Vec2 fire = CentreOf(button("FireButton"));
  // Finger 3 sends nothing after this frame, yet the aim must still be 0.4 once the mouse presses
  // fire. A finger without events therefore stays down where it was.
  Fingers({Down(3, At(shootStick(), Vec2(0.0f, 0.4f) * shootStick().restriction))});
  Pointer(fire, true);
  EXPECT_TRUE(controls_->shootingplayer);
  EXPECT_NEAR(controls_->aimY, 0.4f, 1e-5f);
}

TEST_F(ControlsTouch, ATapShorterThanAFrameFiresForOneFrame) {
  const Vec2 fire = CentreOf(button("FireButton"));
  // Down and up arrive in the same frame, so looking at the final state alone would lose the tap.
  // The press counts now and the release takes effect one frame later.
  Fingers({Down(5, fire), Up(5, fire)});
  EXPECT_TRUE(controls_->shootingplayer) << "pressed in this frame";
  Tick();
  EXPECT_FALSE(controls_->shootingplayer) << "released in the next";
  // The extra idle frames would show a press that came back late.
  Tick(3);
  EXPECT_FALSE(controls_->shootingplayer);

  input_->QueueClick(fire);  // the mouse, pressed and released between two frames
  Tick();
  EXPECT_TRUE(controls_->shootingplayer);
  Tick();
  EXPECT_FALSE(controls_->shootingplayer);
}

TEST_F(ControlsTouch, ATapShorterThanAFrameOnAnActionButtonPressesItOnce) {
  const Vec2 melee = CentreOf(button("MeleeButton"));
  // The release is carried over to the next frame here as well, and that must not make the action
  // count a second time.
  Fingers({Down(2, melee), Up(2, melee)});
  EXPECT_TRUE(controls_->Read().meleePressed);
  Tick();
  EXPECT_FALSE(controls_->Read().meleePressed);
}

TEST_F(ControlsTouch, ATapOnTheStickMovesItForOneFrame) {
  // The tap is off centre on purpose: at the centre the stick would read 0, which looks the same
  // as a tap that was missed.
  const Vec2 at = At(moveStick(), Vec2(0.4f, 0.0f) * moveStick().restriction);
  Fingers({Down(9, at), Up(9, at)});
  EXPECT_NEAR(controls_->horizontal, 0.4f, 1e-5f);
  Tick();
  EXPECT_EQ(controls_->horizontal, 0.0f) << "snapped back";
}

// One knob position and whether it must ask for a jump.
struct StickJumpCase {
  const char* name;
  Vec2 stick;  ///< in the stick's range
  bool jumps;
};
// googletest finds this overload by argument-dependent lookup and prints the name in its messages,
// where it would otherwise dump the struct's bytes.
void PrintTo(const StickJumpCase& c, std::ostream* os) { *os << c.name; }

class ControlsStickJump : public ControlsTouch, public ::testing::WithParamInterface<StickJumpCase> {};

// jumpingYStart 0.5, jumpingThreshold 0.8: the knob must be both high enough and far enough out.
TEST_P(ControlsStickJump, NeedsTheKnobHighEnoughAndFarEnoughOut) {
  // The limits have to be set before the stick moves, because the knob is judged against them in
  // that same frame.
  controls_->enableMoveStickJumping = true;
  controls_->jumpingYStart = 0.5f;
  controls_->jumpingThreshold = 0.8f;
  MoveStickAt(GetParam().stick.x, GetParam().stick.y);
  EXPECT_EQ(controls_->jump, GetParam().jumps);
}

// Taking height as y and reach as the distance from the centre, (0, 0.9) passes both limits and so
// does (0.6, 0.8), whose reach is 1.0. (0.9, 0.3) reaches about 0.95 but is lower than 0.5, and
// (0, 0.7) is high enough but short of 0.8. (0, -1) has full reach in the wrong direction.
INSTANTIATE_TEST_SUITE_P(ControlsCases, ControlsStickJump,
                         ::testing::Values(StickJumpCase{"HighAndFar", {0.0f, 0.9f}, true},
                                           StickJumpCase{"AtBothLimits", {0.6f, 0.8f}, true},
                                           StickJumpCase{"FarButLow", {0.9f, 0.3f}, false},
                                           StickJumpCase{"HighButNear", {0.0f, 0.7f}, false},
                                           StickJumpCase{"Down", {0.0f, -1.0f}, false}));

TEST_F(ControlsTouch, WithStickJumpingTheStickDecidesEveryFrame) {
  controls_->enableMoveStickJumping = true;
  // Nothing calls Jump(false) afterwards, so the false below can come only from the stick's own
  // answer replacing this one in the next frame.
  controls_->Jump(true);
  MoveStickAt(0.0f, 0.2f);
  EXPECT_FALSE(controls_->jump) << "the stick overrides the button";
}

TEST_F(ControlsTouch, WithoutStickJumpingThePushedStickDoesNotJump) {
  // enableMoveStickJumping is left as the fixture builds it, and the test holds only while that is
  // off.
  MoveStickAt(0.0f, 1.0f);
  EXPECT_FALSE(controls_->jump);
  EXPECT_NEAR(controls_->vertical, 1.0f, 1e-5f) << "pushed up it thrusts instead";
}

class ControlsKeyboard : public ControlsFixture {
 protected:
  void SetUp() override { Build(false); }
};

// Keys held together and what the record must show in their first frame. In the second frame jump
// and fire must be unchanged, while melee, grenade, kit and the emotes must all be false.
struct KeysCase {
  std::string name;
  std::vector<Key> held;
  float horizontalRaw;
  float verticalRaw;
  bool jump;
  bool fire;
  bool melee;
  bool grenade;
  bool kit;
  std::array<bool, 3> emotes;
};
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class ControlsKeyboardKeys : public ControlsKeyboard, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(ControlsKeyboardKeys, AreReadIntoTheRecordAndPressedOnlyInTheirFirstFrame) {
  const KeysCase& c = GetParam();
  // The state is put together by hand because the test needs a pointer position along with the
  // keys.
  Engine::InputState state;
  for (Key key : c.held) state.Set(key, true);
  state.pointer = {120.0f, 45.0f};
  // The same state is queued for two frames. With only one, the second Tick would find nothing
  // queued and see the keys released instead of held.
  input_->Queue(state, 2);

  Tick();
  const PlayerInput first = controls_->Read();
  EXPECT_EQ(first.horizontalRaw, c.horizontalRaw);
  EXPECT_EQ(first.verticalRaw, c.verticalRaw);
  // The smoothed axis starts at 0 and moves 3 units per second towards the raw value, so one frame
  // covers 3 * kFrame. For a raw value of -1 that is -3 * kFrame, and for 0 it stays 0.
  EXPECT_NEAR(first.horizontal, 3.0f * static_cast<float>(kFrame) * c.horizontalRaw, 1e-5f);
  EXPECT_EQ(first.jump, c.jump);
  EXPECT_EQ(first.shootingplayer, c.fire);
  EXPECT_EQ(first.meleePressed, c.melee);
  EXPECT_EQ(first.grenadePressed, c.grenade);
  EXPECT_EQ(first.healthKitPressed, c.kit);
  EXPECT_EQ(first.emotePressed, c.emotes);
  EXPECT_EQ(first.pointer, Vec2(120.0f, 45.0f)) << "screen pixels, for the mouse aim";
  EXPECT_FALSE(first.aimPoint.has_value());

  // Held on: what was pressed is no longer pressed, what is held stays held.
  Tick();
  const PlayerInput second = controls_->Read();
  EXPECT_EQ(second.jump, c.jump);
  EXPECT_EQ(second.shootingplayer, c.fire);
  EXPECT_FALSE(second.meleePressed || second.grenadePressed || second.healthKitPressed);
  EXPECT_EQ(second.emotePressed, (std::array<bool, 3>{}));
}

// The lambda turns each case's name into part of the test's name, so names must be unique and free
// of spaces and punctuation. The cases mix letters with arrows and keys with mouse buttons, since
// Mouse1 and Mouse2 have to give the same melee and grenade as Q and E.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlsKeyboardKeys,
    ::testing::Values(KeysCase{"Nothing", {}, 0, 0, false, false, false, false, false, {}},
                      KeysCase{"RightAndUp", {Key::D, Key::W}, 1, 1, false, false, false, false, false, {}},
                      KeysCase{"LeftArrowAndDown", {Key::Left, Key::S}, -1, -1, false, false, false, false, false, {}},
                      KeysCase{"JumpAndFire", {Key::Space, Key::Mouse0}, 0, 0, true, true, false, false, false, {}},
                      KeysCase{"MeleeGrenadeKit", {Key::Q, Key::E, Key::H}, 0, 0, false, false, true, true, true, {}},
                      KeysCase{"MouseMeleeAndGrenade", {Key::Mouse1, Key::Mouse2}, 0, 0, false, false, true, true,
                               false, {}},
                      KeysCase{"ThreeEmotes",
                               {Key::Alpha1, Key::Alpha2, Key::Alpha3},
                               0, 0, false, false, false, false, false, {true, true, true}}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

TEST_F(ControlsKeyboard, TheOnScreenControlsAreHidden) {
  EXPECT_FALSE(panel().activeSelf());
  // Hiding the panel must not disable the controls component, which still has the keys to read in
  // every frame.
  EXPECT_TRUE(controls_->isActiveAndEnabled());
}

TEST_F(ControlsKeyboard, AxesComeSmoothedAndRawFromTheNamedAxes) {
  Keys({Key::D});
  EXPECT_NEAR(controls_->horizontal, 3.0f * static_cast<float>(kFrame), 1e-5f) << "3 units per second";
  EXPECT_EQ(controls_->horizontalRaw, 1.0f);
  // Changing from D to the right arrow must not restart the axis, as both push the same way. It
  // goes on climbing until it stops at 1.
  for (int i = 0; i < 30; ++i) Keys({Key::Right, Key::W});
  EXPECT_FLOAT_EQ(controls_->horizontal, 1.0f);
  EXPECT_EQ(controls_->verticalRaw, 1.0f);
  EXPECT_GT(controls_->vertical, 0.0f);
  Keys({Key::Left});
  // The comparison allows for less than 0, because the jump to 0 may be followed by a first step
  // to the left within the same frame.
  EXPECT_LE(controls_->horizontal, 0.0f) << "a reversal jumps to 0 first";
  EXPECT_EQ(controls_->horizontalRaw, -1.0f);
  EXPECT_EQ(controls_->verticalRaw, 0.0f);
}

TEST_F(ControlsKeyboard, AKeyTapShorterThanAFrameCountsOnce) {
  // All three keys go down and up between two frames, so none of them is down when the frame
  // begins. The tap must still last one full frame, for the held values and the one-frame action
  // alike.
  input_->QueueTap({Key::Space, Key::Q, Key::Mouse0});
  Tick();
  EXPECT_TRUE(controls_->jump);
  EXPECT_TRUE(controls_->shootingplayer);
  EXPECT_TRUE(controls_->meleePressed);
  Tick();
  EXPECT_FALSE(controls_->jump);
  EXPECT_FALSE(controls_->shootingplayer);
  EXPECT_FALSE(controls_->meleePressed);
}

TEST_F(ControlsKeyboard, AHeldJumpAsksEveryFrame) {
  for (int i = 0; i < 4; ++i) {
    // Each call is a frame with the key still down, and unlike melee a jump has to be true in all
    // of them.
    Keys({Key::Space});
    EXPECT_TRUE(controls_->jump) << "frame " << i;
  }
  Keys({});
  EXPECT_FALSE(controls_->jump);
}

TEST_F(ControlsKeyboard, TabShowsTheScoreboardWhileHeld) {
  Keys({Key::Tab});
  EXPECT_TRUE(controls_->showScoreboard);
  Keys({});
  EXPECT_FALSE(controls_->showScoreboard);
}

TEST_F(ControlsKeyboard, TheMouseButtonFiresUnlessItPressedAWidget) {
  // A point with no widget under it, where the mouse button is free to fire.
  const Vec2 open(640.0f, 400.0f);
  Pointer(open, true);
  EXPECT_TRUE(controls_->shootingplayer);
  Pointer(open, false);
  EXPECT_FALSE(controls_->shootingplayer);

  // A widget that takes the pointer (a menu's button) keeps the press from firing until it is let go.
  Engine::UIButton& menuButton = app_->scene().CreateObject("Menu Button").AddComponent<Engine::UIButton>();
  Pointer(CentreOf(menuButton), true);
  // The pointer leaves the widget with the button still down. What counts is where the press
  // began, so firing must wait for a release and a new press in the open.
  Pointer(open, true);
  EXPECT_FALSE(controls_->shootingplayer);
  Pointer(open, false);
  Pointer(open, true);
  EXPECT_TRUE(controls_->shootingplayer);
}

TEST_F(ControlsKeyboard, TheFireButtonStillFires) {
  // Shoot is called directly, as the panel is hidden in this mode. Two frames without a mouse
  // press must not clear what it set, which lasts until Shoot(false).
  controls_->Shoot(true);
  Tick(2);
  EXPECT_TRUE(controls_->shootingplayer);
  controls_->Shoot(false);
  Tick();
  EXPECT_FALSE(controls_->shootingplayer);
}

TEST_F(ControlsKeyboard, AimsWithThePointer) {
  Pointer(Vec2(900.0f, 500.0f), false);
  const PlayerInput read = controls_->Read();
  EXPECT_FALSE(read.stickControls);
  EXPECT_EQ(read.pointer, Vec2(900.0f, 500.0f));
}

// Every kind of control works at once: the controls follow what the player used last, within the frame.
class ControlsSwitching : public ControlsFixture {
 protected:
  // Each test picks its own starting mode, so this has to be called before the controls, the panel
  // or the buttons are used.
  void Start(bool touch) { Build(touch); }
  // The mode shows in three places that must agree: mode() itself, whether the panel is active,
  // and the record's stickControls. A gamepad counts as sticks although the panel is hidden for
  // it.
  void ExpectMode(ControlsMode mode) {
    EXPECT_EQ(controls_->mode(), mode);
    EXPECT_EQ(panel().activeSelf(), mode == ControlsMode::Touch) << "the panel shows in touch mode only";
    EXPECT_EQ(controls_->Read().stickControls, mode != ControlsMode::Keyboard);
  }
  // Each call queues a fresh state holding this one axis, so an axis pushed by an earlier call
  // falls back to 0.
  void PadStick(Engine::GamepadAxis axis, float value) {
    Engine::InputState state;
    state.SetAxis(axis, value);
    input_->Queue(state);
    Tick();
  }
};

TEST_F(ControlsSwitching, AKeyLeavesTouchModeInTheFrameItIsPressed) {
  Start(true);
  // Idle frames leave the mode alone: it changes with what the player uses, not with time.
  Tick(3);
  ExpectMode(ControlsMode::Touch);
  Keys({Key::D});
  ExpectMode(ControlsMode::Keyboard);
  EXPECT_EQ(controls_->horizontalRaw, 1.0f) << "read at once";
}

TEST_F(ControlsSwitching, TheFirstTouchOnTheHiddenPanelShowsItAndCounts) {
  Start(false);
  ExpectMode(ControlsMode::Keyboard);
  // The centre is worked out while the panel is still hidden, so the layout must give a position
  // for inactive buttons too.
  const Vec2 fire = CentreOf(button("FireButton"));
  Fingers({Down(1, fire), Up(1, fire)});  // a tap shorter than a frame
  ExpectMode(ControlsMode::Touch);
  EXPECT_TRUE(controls_->shootingplayer) << "the button under the first finger got it";
  Tick();
  EXPECT_FALSE(controls_->shootingplayer);
}

TEST_F(ControlsSwitching, TheGamepadMovesWithItsLeftStickAndAimsWithItsRightOne) {
  Start(false);
  PadStick(Engine::GamepadAxis::RightX, -0.9f);
  ExpectMode(ControlsMode::Gamepad);
  EXPECT_FLOAT_EQ(controls_->aimX, -0.9f);
  // RightX is back at 0 in this frame and 0.1 is too small to count, so the stick is taken as
  // released. The aim therefore stays (-0.9, 0) and does not become (0, 0.1).
  PadStick(Engine::GamepadAxis::RightY, 0.1f);  // the right stick let go, all but a little
  EXPECT_FLOAT_EQ(controls_->aimX, -0.9f) << "the aim stays where it pointed";
  EXPECT_FLOAT_EQ(controls_->aimY, 0.0f);
  PadStick(Engine::GamepadAxis::LeftX, 0.6f);
  EXPECT_EQ(controls_->horizontalRaw, 1.0f);
  // The dead zone of 0.2 is cut off and the rest stretched back to the full range: (0.6 - 0.2) /
  // 0.8 = 0.5. The aim above is not stretched, as -0.9 arrives as -0.9.
  EXPECT_NEAR(controls_->horizontal, (0.6f - 0.2f) / 0.8f, 1e-5f) << "through the axis' dead zone";
  const Vec2 away(640.0f, 400.0f);
  Pointer(away, false);  // the mouse moves
  ExpectMode(ControlsMode::Keyboard);
}

// A pad button and the record field it must set. The field also tells the test whether to expect a
// held value or a single press.
struct PadCase {
  const char* name;
  Key button;
  bool PlayerInput::*pressed;
};
void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

class ControlsGamepadButtons : public ControlsSwitching, public ::testing::WithParamInterface<PadCase> {};

// The pad's buttons reach the record as the same actions as the keys.
TEST_P(ControlsGamepadButtons, ArePressedOnceAsTheirKeysAre) {
  Start(false);
  // Queued for two frames, so that the second Tick sees the button held and not released.
  input_->QueueKeys({GetParam().button}, 2);
  Tick();
  ExpectMode(ControlsMode::Gamepad);
  EXPECT_TRUE(controls_->Read().*GetParam().pressed);
  Tick();
  // The expected value is worked out from the field itself: true for jump and shootingplayer,
  // false for melee, grenade and health kit.
  EXPECT_EQ(controls_->Read().*GetParam().pressed, GetParam().pressed == &PlayerInput::jump ||
                                                       GetParam().pressed == &PlayerInput::shootingplayer)
      << "held ones stay, pressed ones are pressed once";
}

INSTANTIATE_TEST_SUITE_P(ControlsCases, ControlsGamepadButtons,
                         ::testing::Values(PadCase{"AJumps", Key::GamepadA, &PlayerInput::jump},
                                           PadCase{"RightTriggerFires", Key::GamepadRightTrigger,
                                                   &PlayerInput::shootingplayer},
                                           PadCase{"XStrikes", Key::GamepadX, &PlayerInput::meleePressed},
                                           PadCase{"LeftTriggerThrows", Key::GamepadLeftTrigger,
                                                   &PlayerInput::grenadePressed},
                                           PadCase{"YUsesAKit", Key::GamepadY, &PlayerInput::healthKitPressed}));

TEST_F(ControlsSwitching, ThePadsShouldersAndBEmote) {
  Start(false);
  // Pressing all three together shows that each has a slot of its own: if two shared one, the
  // array could not be all true.
  input_->QueueKeys({Key::GamepadLeftShoulder, Key::GamepadRightShoulder, Key::GamepadB});
  Tick();
  EXPECT_EQ(controls_->Read().emotePressed, (std::array<bool, 3>{true, true, true}));
}

TEST_F(ControlsSwitching, WithTouchControlsChosenTheMouseWorksThemAsAFinger) {
  // The choice made here decides what the mouse means later. After Start(true) it works the
  // on-screen controls and brings touch mode back, while after Start(false) it leads to keyboard
  // mode.
  Start(true);
  // A key leaves touch mode first, so the return to it below is the mouse's doing.
  Keys({Key::W});
  ExpectMode(ControlsMode::Keyboard);
  const Vec2 fire = CentreOf(button("FireButton"));
  Pointer(fire, true);  // the mouse comes back: touch mode, and the press goes to the button
  ExpectMode(ControlsMode::Touch);
  EXPECT_TRUE(controls_->shootingplayer);
}

TEST_F(ControlsSwitching, HiddenWhileHeldTheSticksLetGo) {
  Start(true);
  Fingers({Down(4, At(moveStick(), Vec2(0.8f, 0.0f) * moveStick().restriction))});
  EXPECT_TRUE(moveStick().isHolding);
  // Finger 4 is still down and no release is ever sent, so the stick has to let go because its
  // panel was hidden. Otherwise its 0.8 would stay behind, and the raw axis must now be the key's
  // -1.
  Keys({Key::A});
  EXPECT_FALSE(moveStick().isHolding);
  EXPECT_EQ(moveStick().xValue, 0.0f);
  EXPECT_EQ(controls_->horizontalRaw, -1.0f);
}

}  // namespace
}  // namespace Orvane
