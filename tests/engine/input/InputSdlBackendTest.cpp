/*
 * Feeds hand-made SDL events to SdlInputBackend and checks the InputState it fills. Tests push
 * events into SDL's own queue through small helpers, call Poll to have the backend drain them, and
 * then look at state_. That state is kept from one Poll to the next: held keys and the pointer
 * carry over, while text, transitions and touch events describe a single Poll. The last suites
 * check the static tables that turn scancodes and mouse buttons into engine keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/input/SdlInputBackend.h"
#include "KeyNames.h"

namespace Engine {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class InputSdlBackend : public ::testing::Test {
 protected:
  // The window size comes from a callback, so no real window is needed; positions below are worked
  // out for 640 by 480.
  InputSdlBackend() : backend_(ScreenMapping::Filling([] { return Vec2(kWidth, kHeight); })) {
    // SDL's event queue is shared by the whole process, so events left over from an earlier test
    // would otherwise turn up in this one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  // SDL_PushEvent returns 1 only if the event was queued; 0 means it was filtered out. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  // This method hides the enum of the same name inside the fixture, which is why the tests write
  // Engine::Key in full.
  void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    Push(e);
  }
  void Button(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  // Returns whether this call reported a quit. The flag starts as false each time, but state_
  // isn't reset here, so clearing what lasts for one poll is left to the backend.
  bool Poll() {
    bool quit = false;
    backend_.Poll(state_, quit);
    return quit;
  }
  bool Held(Engine::Key key) const { return state_.keys[static_cast<size_t>(key)]; }

  SdlInputBackend backend_;
  InputState state_;
};

TEST_F(InputSdlBackend, KeysStayHeldUntilReleased) {
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_SPACE, true);
  EXPECT_FALSE(Poll());
  EXPECT_TRUE(Held(Engine::Key::A));
  EXPECT_TRUE(Held(Engine::Key::Space));
  EXPECT_FALSE(Poll());
  EXPECT_TRUE(Held(Engine::Key::A));
  Key(SDL_SCANCODE_A, false);
  Poll();
  EXPECT_FALSE(Held(Engine::Key::A));
  EXPECT_TRUE(Held(Engine::Key::Space));
}

TEST_F(InputSdlBackend, PointerOriginIsBottomLeftAndLeftButtonPresses) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 30;
  Push(motion);
  Poll();
  // SDL counts y down from the top and the engine up from the bottom, so 30 becomes 480 - 30 =
  // 450.
  EXPECT_EQ(state_.pointer, Vec2(10.0f, kHeight - 30.0f));
  EXPECT_FALSE(Held(Engine::Key::Mouse0));
  Button(SDL_BUTTON_LEFT, true, 12, 0);
  Button(SDL_BUTTON_RIGHT, true, 12, 0);
  Poll();
  // No motion event was sent: the press itself carries the position, and y = 0, the top edge,
  // becomes 480.
  EXPECT_EQ(state_.pointer, Vec2(12.0f, kHeight));
    EXPECT_TRUE(Held(Engine::Key::Mouse0));
  EXPECT_TRUE(Held(Engine::Key::Mouse1));
  Button(SDL_BUTTON_LEFT, false, 12, 0);
  Poll();
  EXPECT_FALSE(Held(Engine::Key::Mouse0));
  EXPECT_TRUE(Held(Engine::Key::Mouse1));
}

TEST_F(InputSdlBackend, TextIsTypedOnceAndQuitIsReported) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "h\xc3\xa9");
  Push(text);
  // Two text events before one Poll are joined in order, and bytes outside ASCII must come through
  // unchanged.
  Push(text);
  Poll();
  EXPECT_EQ(state_.text, "h\xc3\xa9h\xc3\xa9");
  Poll();
  EXPECT_EQ(state_.text, "");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_TRUE(Poll());
}

TEST_F(InputSdlBackend, LosingFocusLetsGoOfEverything) {
  Key(SDL_SCANCODE_D, true);
  Button(SDL_BUTTON_LEFT, true, 1, 1);
  Poll();
  ASSERT_TRUE(Held(Engine::Key::D));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // No release events are pushed, so the focus loss alone has to let go of the key and the mouse
  // button.
  Push(focus);
  Poll();
  EXPECT_FALSE(Held(Engine::Key::D));
  EXPECT_FALSE(Held(Engine::Key::Mouse0));
  EXPECT_FALSE(Held(Engine::Key::Mouse0));
}

TEST_F(InputSdlBackend, PressAndReleaseBetweenPollsAreBothReportedInOrder) {
  Key(SDL_SCANCODE_SPACE, true);
  Key(SDL_SCANCODE_SPACE, false);
  Button(SDL_BUTTON_LEFT, true, 5, 5);
  Button(SDL_BUTTON_LEFT, false, 5, 5);
  Poll();
  // Held shows only the final state, in which both are up again. The transitions keep the two
  // short presses, in the order in which the events came.
  ASSERT_EQ(state_.transitions.size(), 4u);
  EXPECT_EQ(state_.transitions[0].key, Engine::Key::Space);
  EXPECT_TRUE(state_.transitions[0].down);
  EXPECT_FALSE(state_.transitions[1].down);
  EXPECT_EQ(state_.transitions[2].key, Engine::Key::Mouse0);
  EXPECT_TRUE(state_.transitions[2].down);
  EXPECT_FALSE(state_.transitions[3].down);
  EXPECT_FALSE(Held(Engine::Key::Space));
  Poll();
  EXPECT_TRUE(state_.transitions.empty()) << "each change is reported once";
}

TEST_F(InputSdlBackend, KeyRepeatIsNotAPress) {
  Key(SDL_SCANCODE_D, true);
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.keysym.scancode = SDL_SCANCODE_D;
  // SDL sets this flag on the key-down events it sends while a key stays pressed. Only the first
  // press may leave a transition.
  repeat.key.repeat = 1;
  Push(repeat);
  Push(repeat);
  Poll();
  EXPECT_EQ(state_.transitions.size(), 1u);
  EXPECT_TRUE(Held(Engine::Key::D));
}

// Pushes a finger event. SDL gives finger positions as fractions of the window, 0 to 1 from the
// top left, and a finger is told apart by its device together with its number.
void Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST_F(InputSdlBackend, FingersInPixelsFromTheBottomLeftEachWithItsOwnId) {
  Finger(SDL_FINGERDOWN, 3, 0.25f, 0.75f);
  Finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f);
  Finger(SDL_FINGERDOWN, 3, 0.9f, 0.1f, 2);  // the same finger number on another device is another finger
  Finger(SDL_FINGERMOTION, 3, 0.3f, 0.75f);
  Finger(SDL_FINGERUP, 4, 0.5f, 0.5f);
  Poll();
  ASSERT_EQ(state_.touchEvents.size(), 5u);
  const auto& e = state_.touchEvents;
  EXPECT_EQ(e[0].kind, TouchEventKind::Down);
  // 0.25 * 640 = 160 across, and (1 - 0.75) * 480 = 120 up from the bottom.
  EXPECT_EQ(e[0].position, Vec2(160.0f, 120.0f));
  EXPECT_EQ(e[1].position, Vec2(320.0f, 240.0f));
  EXPECT_EQ(e[2].position, Vec2(576.0f, 432.0f));
  EXPECT_EQ(e[3].kind, TouchEventKind::Move);
  // Ids are compared with each other and not with SDL's numbers: a finger must keep its id from
  // down to up, but which id it gets is left open.
  EXPECT_EQ(e[3].finger, e[0].finger);
  EXPECT_EQ(e[3].position, Vec2(192.0f, 120.0f));
  EXPECT_EQ(e[4].kind, TouchEventKind::Up);
  EXPECT_EQ(e[4].finger, e[1].finger);
  EXPECT_NE(e[0].finger, e[1].finger);
  EXPECT_NE(e[0].finger, e[2].finger);
}

TEST_F(InputSdlBackend, SdlsCopiesOfFingersAsMouseAndOfTheMouseAsFingersAreIgnored) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  // SDL marks mouse events it makes from touches with this id, and touches it makes from the mouse
  // with SDL_MOUSE_TOUCHID. Accepting them would count one action twice.
  motion.motion.which = SDL_TOUCH_MOUSEID;
  motion.motion.x = 100;
  motion.motion.y = 100;
  Push(motion);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.which = SDL_TOUCH_MOUSEID;
  press.button.button = SDL_BUTTON_LEFT;
  Push(press);
  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
  Poll();
  EXPECT_EQ(state_.pointer, Vec2(0.0f));
  EXPECT_FALSE(Held(Engine::Key::Mouse0));
  EXPECT_TRUE(state_.touchEvents.empty());
}

TEST_F(InputSdlBackend, LosingFocusLiftsEveryFinger) {
  Finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f);
  Poll();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  Finger(SDL_FINGERUP, 8, 0.5f, 0.5f);  // arrives after the lift we made: not a second one
  Poll();
  // The earlier Down belonged to the previous Poll, so only the lift made by the focus loss is
  // left. That event has no position, so the finger's last known one is used.
  ASSERT_EQ(state_.touchEvents.size(), 1u);
  EXPECT_EQ(state_.touchEvents[0].kind, TouchEventKind::Up);
  EXPECT_EQ(state_.touchEvents[0].position, Vec2(320.0f, 240.0f));
}

struct ScancodeCase {
  SDL_Scancode code;
  Engine::Key key;
};

// Named by SDL's name for the scancode (spaces as '_') and the engine key, e.g. "Keypad_Enter->Return".
void PrintTo(const ScancodeCase& c, std::ostream* os) {
  std::string sdl = SDL_GetScancodeName(c.code);
  // SDL's names may contain spaces, as "Keypad Enter" does. The name is copied into a string first
  // because SDL's own text is constant.
  std::replace(sdl.begin(), sdl.end(), ' ', '_');
  *os << sdl << "->" << KeyName(c.key);
}

class InputSdlScancode : public ::testing::TestWithParam<ScancodeCase> {};

TEST_P(InputSdlScancode, MapsToTheEngineKey) {
  EXPECT_EQ(SdlInputBackend::FromScancode(GetParam().code), GetParam().key);
}

// Both Enter keys give Return, while left and right Shift or Control stay apart. Scancodes without
// an engine key, here F13 and keypad 1, give Key::None.
INSTANTIATE_TEST_SUITE_P(InputCases, InputSdlScancode,
    ::testing::Values(ScancodeCase{SDL_SCANCODE_A, Key::A}, ScancodeCase{SDL_SCANCODE_M, Key::M},
                      ScancodeCase{SDL_SCANCODE_Z, Key::Z}, ScancodeCase{SDL_SCANCODE_0, Key::Alpha0},
                      ScancodeCase{SDL_SCANCODE_1, Key::Alpha1}, ScancodeCase{SDL_SCANCODE_5, Key::Alpha5},
                      ScancodeCase{SDL_SCANCODE_9, Key::Alpha9}, ScancodeCase{SDL_SCANCODE_LEFT, Key::Left},
                      ScancodeCase{SDL_SCANCODE_RIGHT, Key::Right}, ScancodeCase{SDL_SCANCODE_UP, Key::Up},
                      ScancodeCase{SDL_SCANCODE_DOWN, Key::Down}, ScancodeCase{SDL_SCANCODE_SPACE, Key::Space},
                      ScancodeCase{SDL_SCANCODE_TAB, Key::Tab}, ScancodeCase{SDL_SCANCODE_ESCAPE, Key::Escape},
                      ScancodeCase{SDL_SCANCODE_RETURN, Key::Return}, ScancodeCase{SDL_SCANCODE_KP_ENTER, Key::Return},
                      ScancodeCase{SDL_SCANCODE_BACKSPACE, Key::Backspace},
                      ScancodeCase{SDL_SCANCODE_LSHIFT, Key::LeftShift},
                      ScancodeCase{SDL_SCANCODE_RSHIFT, Key::RightShift},
                      ScancodeCase{SDL_SCANCODE_LCTRL, Key::LeftControl},
                      ScancodeCase{SDL_SCANCODE_RCTRL, Key::RightControl}, ScancodeCase{SDL_SCANCODE_F1, Key::F1},
                      ScancodeCase{SDL_SCANCODE_F11, Key::F11}, ScancodeCase{SDL_SCANCODE_F13, Key::None},
                      ScancodeCase{SDL_SCANCODE_KP_1, Key::None}));

TEST(InputSdlMouse, ButtonsMapToMouseKeys) {
  // SDL numbers the middle button before the right one, but the engine has right as Mouse1 and
  // middle as Mouse2, so the number can't simply be shifted by one.
  EXPECT_EQ(SdlInputBackend::FromMouseButton(SDL_BUTTON_LEFT), Key::Mouse0);
  EXPECT_EQ(SdlInputBackend::FromMouseButton(SDL_BUTTON_RIGHT), Key::Mouse1);
  EXPECT_EQ(SdlInputBackend::FromMouseButton(SDL_BUTTON_MIDDLE), Key::Mouse2);
  EXPECT_EQ(SdlInputBackend::FromMouseButton(SDL_BUTTON_X1), Key::None);
}

}  // namespace
}  // namespace Engine
