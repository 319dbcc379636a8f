#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "engine/input/SdlInputBackend.h"
#include "KeyNames.h"

namespace Engine {
namespace {

constexpr int kHeight = 480;

class InputSdlBackend : public ::testing::Test {
 protected:
  InputSdlBackend() : backend_([] { return kHeight; }) { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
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
  EXPECT_EQ(state_.pointer, Vec2(10.0f, kHeight - 30.0f));
  EXPECT_FALSE(state_.pointerDown);
  Button(SDL_BUTTON_LEFT, true, 12, 0);
  Button(SDL_BUTTON_RIGHT, true, 12, 0);
  Poll();
  EXPECT_EQ(state_.pointer, Vec2(12.0f, kHeight));
  EXPECT_TRUE(state_.pointerDown);
  EXPECT_TRUE(Held(Engine::Key::Mouse0));
  EXPECT_TRUE(Held(Engine::Key::Mouse1));
  Button(SDL_BUTTON_LEFT, false, 12, 0);
  Poll();
  EXPECT_FALSE(state_.pointerDown);
  EXPECT_TRUE(Held(Engine::Key::Mouse1));
}

TEST_F(InputSdlBackend, TextIsTypedOnceAndQuitIsReported) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "h\xc3\xa9");
  Push(text);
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
  Push(focus);
  Poll();
  EXPECT_FALSE(Held(Engine::Key::D));
  EXPECT_FALSE(Held(Engine::Key::Mouse0));
  EXPECT_FALSE(state_.pointerDown);
}

struct ScancodeCase {
  SDL_Scancode code;
  Engine::Key key;
};

// Named by SDL's name for the scancode (spaces as '_') and the engine key, e.g. "Keypad_Enter->Return".
void PrintTo(const ScancodeCase& c, std::ostream* os) {
  std::string sdl = SDL_GetScancodeName(c.code);
  std::replace(sdl.begin(), sdl.end(), ' ', '_');
  *os << sdl << "->" << KeyName(c.key);
}

class InputSdlScancode : public ::testing::TestWithParam<ScancodeCase> {};

TEST_P(InputSdlScancode, MapsToTheEngineKey) {
  EXPECT_EQ(SdlInputBackend::FromScancode(GetParam().code), GetParam().key);
}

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
                      ScancodeCase{SDL_SCANCODE_RCTRL, Key::RightControl}, ScancodeCase{SDL_SCANCODE_F1, Key::None},
                      ScancodeCase{SDL_SCANCODE_KP_1, Key::None}));

TEST(InputSdlMouse, ButtonsMapToMouseKeys) {
  EXPECT_EQ(SdlInputBackend::FromMouseButton(SDL_BUTTON_LEFT), Key::Mouse0);
  EXPECT_EQ(SdlInputBackend::FromMouseButton(SDL_BUTTON_RIGHT), Key::Mouse1);
  EXPECT_EQ(SdlInputBackend::FromMouseButton(SDL_BUTTON_MIDDLE), Key::Mouse2);
  EXPECT_EQ(SdlInputBackend::FromMouseButton(SDL_BUTTON_X1), Key::None);
}

}  // namespace
}  // namespace Engine
