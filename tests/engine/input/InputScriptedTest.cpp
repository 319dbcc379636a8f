/*
 * Drives Input one frame at a time from prepared states and checks the axes, buttons, touches,
 * pointer, text and quit request that come out. The fixture gives a ScriptedInputBackend to a new
 * Application and keeps a plain pointer to it. A test queues states through that pointer and then
 * calls Frame, whose Tick takes the next state from the queue, so a state has to be queued before
 * the frame meant to read it. The parameterized suites run the same steps over tables of keys,
 * buttons, sticks and devices, and their PrintTo functions give the cases readable names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/input/ScriptedInputBackend.h"
#include "KeyNames.h"

namespace Engine {
namespace {

constexpr float kAxisSpeed = 3.0f;  // units per second, as games expect of a smoothed axis
// With kAxisSpeed this moves a smoothed axis by 0.3 a frame, so a held key takes it through 0.3,
// 0.6 and 0.9, then to 1.
constexpr double kDt = 0.1;

class InputFixture : public ::testing::Test {
 protected:
  InputFixture() {
    auto backend = std::make_unique<ScriptedInputBackend>();
    // Taken before the backend is moved into the options. The application owns the backend from
    // then on, so script_ is usable only as long as app_ lives.
    script_ = backend.get();
    ApplicationOptions options;
    options.input = std::move(backend);
    app_ = std::make_unique<Application>(std::move(options));
  }
  const Input& input() { return app_->input(); }
  Input& input_mutable() { return app_->input(); }
  void Frame() { app_->Tick(kDt); }

  ScriptedInputBackend* script_;
  std::unique_ptr<Application> app_;
};

using InputAxes = InputFixture;

TEST_F(InputAxes, SmoothedAxisRisesAtItsSpeedAndStopsAtOne) {
  script_->QueueKeys({Key::D}, 5);
  for (int frame = 1; frame <= 5; ++frame) {
    Frame();
    // The raw axis is already 1 in the first frame, while the smoothed one climbs. The cap matters
    // from frame 4, where 4 * 0.3 = 1.2 has to read as 1.
    EXPECT_NEAR(input().GetAxis("Horizontal"), std::min(1.0f, kAxisSpeed * static_cast<float>(kDt) * frame), 1e-5f)
        << "frame " << frame;
    EXPECT_EQ(input().GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_EQ(input().GetAxis("Vertical"), 0.0f);
  }
}

TEST_F(InputAxes, ReversalSnapsToZeroThenMovesAndReleaseFallsBack) {
  const float step = kAxisSpeed * static_cast<float>(kDt);
  // Three frames would only reach 0.9; the fourth brings the axis to its limit, so the reversal
  // below starts from a full 1.
  script_->QueueKeys({Key::Up}, 4);
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_FLOAT_EQ(input().GetAxis("Vertical"), 1.0f);
  script_->QueueKeys({Key::S}, 1);
  Frame();
  EXPECT_NEAR(input().GetAxis("Vertical"), -step, 1e-5f);  // from 0, not from 1
  script_->QueueKeys({Key::S}, 1);
  Frame();
  EXPECT_NEAR(input().GetAxis("Vertical"), -2 * step, 1e-5f);
  script_->QueueKeys({}, 1);
  Frame();
  EXPECT_NEAR(input().GetAxis("Vertical"), -step, 1e-5f);  // back towards 0 at the same speed
  EXPECT_EQ(input().GetAxisRaw("Vertical"), 0.0f);
  // The axis stood at -0.3. The first of these frames brings it back to 0 and the second shows
  // that it stays there instead of swinging past to the other side.
  Frame();
  Frame();
  EXPECT_EQ(input().GetAxis("Vertical"), 0.0f);
}

TEST_F(InputAxes, UnknownAxisIsZero) {
  script_->QueueKeys({Key::D, Key::W}, 2);
  Frame();
  // A name without a binding reads as 0 and isn't an error, even while keys that drive other axes
  // are held.
  EXPECT_EQ(input().GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(input().GetAxisRaw("Mouse X"), 0.0f);
}

struct RawCase {
  std::vector<Key> keys;
  float horizontal;
  float vertical;
};

// Named by the held keys and the non-zero axes, e.g. "D+Down->Horizontal=1,Vertical=-1" or "A+D->0".
void PrintTo(const RawCase& c, std::ostream* os) {
  if (c.keys.empty()) *os << "none";
  // The separator goes before each key except the first, which gives "A+D" with no trailing plus.
  for (size_t i = 0; i < c.keys.size(); ++i) *os << (i ? "+" : "") << KeyName(c.keys[i]);
  *os << "->";
  if (c.horizontal == 0 && c.vertical == 0) *os << "0";
  if (c.horizontal != 0) *os << "Horizontal=" << c.horizontal;
  if (c.vertical != 0) *os << (c.horizontal != 0 ? "," : "") << "Vertical=" << c.vertical;
}

class InputRawAxis : public InputFixture, public ::testing::WithParamInterface<RawCase> {};

TEST_P(InputRawAxis, KeysGiveMinusOneZeroOrOne) {
  InputState state;
  // All the keys go into one state, so they are held in the same frame and opposite ones have to
  // be weighed against each other.
  for (Key key : GetParam().keys) state.Set(key, true);
  script_->Queue(state);
  Frame();
  EXPECT_EQ(input().GetAxisRaw("Horizontal"), GetParam().horizontal);
  EXPECT_EQ(input().GetAxisRaw("Vertical"), GetParam().vertical);
}

// Opposite keys cancel out (A+D gives 0) even when one is a letter and the other an arrow, while
// two keys for the same direction don't add up: A+Left is still -1. Q and E drive neither axis.
INSTANTIATE_TEST_SUITE_P(InputCases, InputRawAxis,
    ::testing::Values(RawCase{{}, 0, 0}, RawCase{{Key::D}, 1, 0}, RawCase{{Key::Right}, 1, 0},
                      RawCase{{Key::A}, -1, 0}, RawCase{{Key::Left}, -1, 0}, RawCase{{Key::A, Key::D}, 0, 0},
                      RawCase{{Key::Left, Key::D}, 0, 0}, RawCase{{Key::A, Key::Left}, -1, 0},
                      RawCase{{Key::W}, 0, 1}, RawCase{{Key::Up}, 0, 1}, RawCase{{Key::S}, 0, -1},
                      RawCase{{Key::Down}, 0, -1}, RawCase{{Key::Up, Key::S}, 0, 0},
                      RawCase{{Key::D, Key::Down}, 1, -1}, RawCase{{Key::Q, Key::E}, 0, 0}));

struct ButtonCase {
  const char* button;
  Key key;
};

// Named by the key and the button it drives, e.g. "Mouse0->Fire1".
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << KeyName(c.key) << "->" << c.button; }

class InputButtons : public InputFixture, public ::testing::WithParamInterface<ButtonCase> {};

// Two frames held and two released show each edge once: down in frame 0, up in frame 2. The arrays
// are indexed by frame, and the named button has to agree with the key that drives it throughout.
TEST_P(InputButtons, HeldEveryFrameDownAndUpOnlyOnce) {
  script_->QueueKeys({GetParam().key}, 2);
  script_->QueueKeys({}, 2);
  const bool held[] = {true, true, false, false};
  const bool down[] = {true, false, false, false};
  const bool up[] = {false, false, true, false};
  for (int frame = 0; frame < 4; ++frame) {
    Frame();
    EXPECT_EQ(input().GetButton(GetParam().button), held[frame]) << "frame " << frame;
    EXPECT_EQ(input().GetButtonDown(GetParam().button), down[frame]) << "frame " << frame;
    EXPECT_EQ(input().GetButtonUp(GetParam().button), up[frame]) << "frame " << frame;
    EXPECT_EQ(input().GetKey(GetParam().key), held[frame]);
    EXPECT_EQ(input().GetKeyDown(GetParam().key), down[frame]);
    EXPECT_EQ(input().GetKeyUp(GetParam().key), up[frame]);
  }
}

// Several keys may drive one button: Fire1 answers to the left mouse button, left Control and the
// right trigger. Each is tested alone.
INSTANTIATE_TEST_SUITE_P(InputCases, InputButtons,
                         ::testing::Values(ButtonCase{"Jump", Key::Space}, ButtonCase{"Fire1", Key::Mouse0},
                                           ButtonCase{"Fire1", Key::LeftControl}, ButtonCase{"Fire2", Key::Mouse1},
                                           ButtonCase{"Fire3", Key::Mouse2}, ButtonCase{"Jump", Key::GamepadA},
                                           ButtonCase{"Fire1", Key::GamepadRightTrigger},
                                           ButtonCase{"Fire2", Key::GamepadX},
                                           ButtonCase{"Fire3", Key::GamepadLeftTrigger}));

TEST_F(InputFixture, ATapShorterThanAFrameIsAPressThenAReleaseOfTheNamedButton) {
  // One queued tap covers two frames: the press is seen in the first and the release in the
  // second, so a key that went down and up between frames isn't lost. By the third frame the
  // release is over too.
  script_->QueueTap({Key::Space, Key::H});
  Frame();
  EXPECT_TRUE(input().GetButtonDown("Jump"));
  EXPECT_TRUE(input().GetButton("Jump"));
  EXPECT_TRUE(input().GetKeyDown(Key::H));
  Frame();
  EXPECT_TRUE(input().GetButtonUp("Jump"));
  EXPECT_FALSE(input().GetButton("Jump"));
  EXPECT_TRUE(input().GetKeyUp(Key::H));
  Frame();
  EXPECT_FALSE(input().GetButtonUp("Jump"));
}

struct StickCase {
  const char* name;
  GamepadAxis axis;
  float value;
  std::vector<Key> keys;
  const char* named;
  float smoothed;  ///< GetAxis after one frame of 0.1 s
  // Just the direction, -1, 0 or 1: a stick at 0.6 still gives 1.
  float raw;
};

void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class InputSticks : public InputFixture, public ::testing::WithParamInterface<StickCase> {};

TEST_P(InputSticks, DriveTheNamedAxesPastTheirDeadZone) {
  const StickCase& c = GetParam();
  InputState state;
  state.SetAxis(c.axis, c.value);
  // Keys and stick share one state, so both drive the axis in the same frame.
  for (Key key : c.keys) state.Set(key, true);
  script_->Queue(state);
  Frame();
  EXPECT_NEAR(input().GetAxis(c.named), c.smoothed, 1e-5f);
  EXPECT_EQ(input().GetAxisRaw(c.named), c.raw);
  EXPECT_EQ(input().GetGamepadAxis(c.axis), c.value) << "the gamepad's own reading has no dead zone";
}

// Smoothed values follow (|value| - 0.2) / 0.8 with the sign kept: 0.6 gives 0.4 / 0.8 = 0.5, and
// -0.5 gives -0.375. A key reaches 0.3 in its first frame, so it loses to -0.375 but beats a stick
// at 0.3, which gives only 0.125. The raw axis follows the key in both cases.
INSTANTIATE_TEST_SUITE_P(
    InputCases, InputSticks,
    ::testing::Values(
        // Past the 0.2 dead zone the rest of the travel is stretched over 0..1.
        StickCase{"RightPartly", GamepadAxis::LeftX, 0.6f, {}, "Horizontal", 0.5f, 1.0f},
        StickCase{"LeftFully", GamepadAxis::LeftX, -1.0f, {}, "Horizontal", -1.0f, -1.0f},
        StickCase{"InsideTheDeadZone", GamepadAxis::LeftX, 0.15f, {}, "Horizontal", 0.0f, 0.0f},
        StickCase{"Up", GamepadAxis::LeftY, 1.0f, {}, "Vertical", 1.0f, 1.0f},
        // Keys and stick together: the stronger value, and the keys' direction for the raw axis.
        StickCase{"StickStrongerThanRisingKeys", GamepadAxis::LeftX, -0.5f, {Key::D}, "Horizontal", -0.375f, 1.0f},
        StickCase{"KeysStrongerThanStick", GamepadAxis::LeftX, 0.3f, {Key::Right}, "Horizontal", 0.3f, 1.0f},
        StickCase{"DpadIsKeys", GamepadAxis::LeftX, 0.0f, {Key::GamepadDpadLeft}, "Horizontal", -0.3f, -1.0f},
        StickCase{"OtherStickLeavesTheAxis", GamepadAxis::RightX, 1.0f, {}, "Horizontal", 0.0f, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputFixture, TheGameRebindsAndAddsNames) {
  input_mutable().bindings().SetButton("Pause", {{Key::Escape, Key::GamepadStart}});
  // The empty lists leave the stick as the only source, and 0.1 is this axis's own dead zone:
  // -0.55 becomes -(0.55 - 0.1) / 0.9 = -0.5.
  input_mutable().bindings().SetAxis("Aim X", {{}, {}, GamepadAxis::RightX, 0.1f});
  // Setting a name that already exists replaces its keys instead of adding to them, which is why
  // Space, held below, no longer counts.
  input_mutable().bindings().SetButton("Jump", {{Key::W}});
  InputState state;
  state.Set(Key::GamepadStart, true);
  state.Set(Key::Space, true);
  state.SetAxis(GamepadAxis::RightX, -0.55f);
  script_->Queue(state);
  Frame();
  EXPECT_TRUE(input().GetButtonDown("Pause"));
  EXPECT_NEAR(input().GetAxis("Aim X"), -0.5f, 1e-5f);
  EXPECT_FALSE(input().GetButton("Jump")) << "space no longer jumps";
}

TEST_F(InputFixture, TheMouseIsOneMoreFingerWhenTheGameAsks) {
  // Picks out the phases of the mouse's finger alone, so real fingers in the same list don't
  // disturb the comparison.
  const auto mouseFingers = [&](const std::vector<Touch>& list) {
    std::vector<TouchPhase> phases;
    for (const Touch& t : list) {
      if (t.fingerId == Touch::kMouseFingerId) phases.push_back(t.phase);
    }
    return phases;
  };
  // A click takes two frames, pressed and then released. pointers() lists the mouse in both,
  // whatever the touch setting is.
  script_->QueueClick({30.0f, 40.0f});
  Frame();
  EXPECT_EQ(mouseFingers(input().pointers()), std::vector<TouchPhase>{TouchPhase::Began});
  EXPECT_TRUE(input().touches().empty()) << "by default only fingers are touches";
  Frame();
  EXPECT_EQ(mouseFingers(input().pointers()), std::vector<TouchPhase>{TouchPhase::Ended});

  input_mutable().SetMouseActsAsTouch(true);
  script_->QueuePointer({30.0f, 40.0f}, true);
  script_->QueuePointer({35.0f, 40.0f}, true);
  // Queued after two pointer states, so it plays in the third frame. That state holds no mouse
  // button, which ends the mouse's touch just as the finger begins.
  script_->QueueTouches({{77, TouchEventKind::Down, {300.0f, 20.0f}}});
  Frame();
  EXPECT_EQ(mouseFingers(input().touches()), std::vector<TouchPhase>{TouchPhase::Began});
  Frame();
  ASSERT_EQ(mouseFingers(input().touches()), std::vector<TouchPhase>{TouchPhase::Moved});
  // The movement since the previous frame: x went from 30 to 35 and y stayed at 40.
  EXPECT_EQ(input().touches()[0].deltaPosition, Vec2(5.0f, 0.0f));
  Frame();  // the button let go as a real finger comes down
  ASSERT_EQ(input().touches().size(), 2u);
  // The finger came in as 77 but is reported as 0: the game sees ids given out by Input, not those
  // of the event.
  EXPECT_EQ(input().touches()[0].fingerId, 0);
  EXPECT_EQ(input().touches()[0].phase, TouchPhase::Began);
  EXPECT_EQ(mouseFingers(input().touches()), std::vector<TouchPhase>{TouchPhase::Ended});
}

struct DeviceCase {
  const char* name;
  InputDevice before;  ///< what was used before this frame
  // Fills in a fresh state for the second frame, so whatever it leaves alone has its default
  // value.
  std::function<void(InputState&)> frame;
  InputDevice after;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

// Builds a state in which only the given device is active. The test uses it to bring lastDevice to
// a known value before the frame it is really about.
InputState Using(InputDevice device) {
  InputState state;
  switch (device) {
    case InputDevice::KeyboardMouse: state.Transition(Key::K, true); break;
    case InputDevice::Gamepad: state.Transition(Key::GamepadB, true); break;
    case InputDevice::Touch: state.touchEvents.push_back({1, TouchEventKind::Down, {5.0f, 5.0f}}); break;
  }
  return state;
}

class InputLastDevice : public InputFixture, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(InputLastDevice, FollowsWhatThePlayerTouchedLast) {
  const DeviceCase& c = GetParam();
  script_->Queue(Using(c.before));
  Frame();
  // Without this a case that expects no change could pass although the first frame never set the
  // device.
  ASSERT_EQ(input().lastDevice(), c.before);
  InputState state;
  c.frame(state);
  script_->Queue(state);
  Frame();
  EXPECT_EQ(input().lastDevice(), c.after);
}

// A stick at 0.1 is treated as resting and doesn't take over, while one at -0.9 does. Moving the
// mouse is enough without a click, and a frame with no activity keeps the last device.
INSTANTIATE_TEST_SUITE_P(
    InputCases, InputLastDevice,
    ::testing::Values(
        DeviceCase{"KeyAfterGamepad", InputDevice::Gamepad, [](InputState& s) { s.Transition(Key::A, true); },
                   InputDevice::KeyboardMouse},
        DeviceCase{"MouseMoveAfterTouch", InputDevice::Touch, [](InputState& s) { s.pointer = {90.0f, 9.0f}; },
                   InputDevice::KeyboardMouse},
        DeviceCase{"GamepadButtonAfterKeys", InputDevice::KeyboardMouse,
                   [](InputState& s) { s.Transition(Key::GamepadStart, true); }, InputDevice::Gamepad},
        DeviceCase{"StickPushedAfterKeys", InputDevice::KeyboardMouse,
                   [](InputState& s) { s.SetAxis(GamepadAxis::RightY, -0.9f); }, InputDevice::Gamepad},
        DeviceCase{"StickResting", InputDevice::KeyboardMouse,
                   [](InputState& s) { s.SetAxis(GamepadAxis::LeftX, 0.1f); }, InputDevice::KeyboardMouse},
        DeviceCase{"FingerAfterGamepad", InputDevice::Gamepad,
                   [](InputState& s) { s.touchEvents.push_back({4, TouchEventKind::Down, {1.0f, 1.0f}}); },
                   InputDevice::Touch},
        DeviceCase{"NothingKeepsTheLast", InputDevice::Touch, [](InputState&) {}, InputDevice::Touch},
        DeviceCase{"TwoAtOnceKeepTheOneInUse", InputDevice::Gamepad,
                   [](InputState& s) {
                     // Keyboard and gamepad are both used in this frame. The gamepad was in use
                     // before, so it stays, and the order of the two transitions doesn't decide.
                     s.Transition(Key::Space, true);
                     s.Transition(Key::GamepadA, true);
                   },
                   InputDevice::Gamepad}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputFixture, UnknownButtonIsNeverPressed) {
  // A frame with keys held and one with them released, so that a down, a hold and an up would each
  // have a chance to show under the unknown name.
  script_->QueueKeys({Key::Space, Key::Mouse0, Key::Mouse1, Key::Mouse2}, 1);
  script_->QueueKeys({}, 1);
  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    EXPECT_FALSE(input().GetButton("Fly"));
    EXPECT_FALSE(input().GetButtonDown("Fly"));
    EXPECT_FALSE(input().GetButtonUp("Fly"));
  }
}

TEST_F(InputFixture, DigitsAndMenuKeysGoDownOnce) {
  const Key keys[] = {Key::Alpha1, Key::Alpha2, Key::Alpha3, Key::Alpha4, Key::Alpha5, Key::Tab, Key::Escape};
  // Each key gets two frames and the next follows with no gap, so one key is released in the very
  // frame in which the next goes down.
  for (Key key : keys) script_->QueueKeys({key}, 2);
  for (Key key : keys) {
    Frame();
    // Looks at the whole list, so a press must show up for its own key and for no other.
    for (Key other : keys) EXPECT_EQ(input().GetKeyDown(other), other == key);
    Frame();
    EXPECT_TRUE(input().GetKey(key));
    EXPECT_FALSE(input().GetKeyDown(key));
  }
}

TEST_F(InputFixture, PointerPositionAndPress) {
  script_->QueuePointer({10.0f, 20.0f}, false);
  // The last argument holds this state for two frames: the first reports the press, the second
  // only that the pointer is held.
  script_->QueuePointer({30.0f, 40.0f}, true, 2);
  script_->QueuePointer({50.0f, 60.0f}, false);
  Frame();
  EXPECT_EQ(input().pointerPosition(), Vec2(10.0f, 20.0f));
  EXPECT_FALSE(input().pointerHeld());
  Frame();
  EXPECT_EQ(input().pointerPosition(), Vec2(30.0f, 40.0f));
  EXPECT_TRUE(input().pointerWentDown());
  EXPECT_TRUE(input().GetButtonDown("Fire1"));
  Frame();
  EXPECT_TRUE(input().pointerHeld());
  EXPECT_FALSE(input().pointerWentDown());
  Frame();
  EXPECT_TRUE(input().pointerWentUp());
  Frame();  // nothing queued: the pointer stays where it was
  EXPECT_EQ(input().pointerPosition(), Vec2(50.0f, 60.0f));
  EXPECT_FALSE(input().pointerWentUp());
  // The script has been used up: 1 + 2 + 1 queued frames against five calls of Frame.
  EXPECT_EQ(script_->pending(), 0);
}

TEST_F(InputFixture, KeysQueuedAfterThePointerKeepItsPosition) {
  script_->QueuePointer({70.0f, 80.0f}, false);
  // No position is given here, and the pointer must stay at the last queued one instead of jumping
  // to the origin.
  script_->QueueKeys({Key::Space});
  Frame();
  Frame();
  EXPECT_EQ(input().pointerPosition(), Vec2(70.0f, 80.0f));
  EXPECT_TRUE(input().GetKey(Key::Space));
}

TEST_F(InputFixture, TypedTextIsReportedInOneFrame) {
  InputState typing;
  typing.text = "gg";
  // The same state plays for two frames, yet its text counts only in the first; otherwise a held
  // state would type "gg" again.
  script_->Queue(typing, 2);
  Frame();
  EXPECT_EQ(input().typedText(), "gg");
  Frame();
  EXPECT_EQ(input().typedText(), "");
}

TEST_F(InputFixture, QuitReachesTheApplication) {
  Frame();
  EXPECT_FALSE(app_->quitRequested());
  script_->QueueQuit();
  Frame();
  EXPECT_TRUE(app_->quitRequested());
}

}  // namespace
}  // namespace Engine
