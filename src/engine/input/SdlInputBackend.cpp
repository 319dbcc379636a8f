#include "engine/input/SdlInputBackend.h"

#include "engine/core/Log.h"

namespace Engine {

namespace {
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }
}  // namespace

SdlInputBackend::SdlInputBackend(std::function<int()> screenHeight) : screenHeight_(std::move(screenHeight)) {
  started_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  if (!started_) Log::Current().Error("input: cannot start SDL events: ", SDL_GetError());
}

SdlInputBackend::~SdlInputBackend() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

Key SdlInputBackend::FromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return Offset(Key::A, code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return Offset(Key::Alpha1, code - SDL_SCANCODE_1);
  switch (code) {
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    default: return Key::None;
  }
}

Key SdlInputBackend::FromMouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return Key::Mouse0;
    case SDL_BUTTON_RIGHT: return Key::Mouse1;
    case SDL_BUTTON_MIDDLE: return Key::Mouse2;
    default: return Key::None;
  }
}

void SdlInputBackend::MovePointer(int x, int y) {
  held_.pointer = Vec2(static_cast<float>(x), static_cast<float>(screenHeight_() - y));
}

void SdlInputBackend::Handle(const SDL_Event& event, bool& quit) {
  switch (event.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (Key key = FromScancode(event.key.keysym.scancode); key != Key::None) {
        held_.Set(key, event.type == SDL_KEYDOWN);
      }
      break;
    case SDL_MOUSEMOTION:
      MovePointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MovePointer(event.button.x, event.button.y);
      if (Key key = FromMouseButton(event.button.button); key != Key::None) {
        held_.Set(key, event.type == SDL_MOUSEBUTTONDOWN);
      }
      held_.pointerDown = held_.keys[static_cast<size_t>(Key::Mouse0)];
      break;
    case SDL_TEXTINPUT:
      held_.text += event.text.text;
      break;
    case SDL_WINDOWEVENT:
      // Releases arriving while another window has focus never reach us: let go of everything.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        held_.keys = {};
        held_.pointerDown = false;
      }
      break;
    default:
      break;
  }
}

void SdlInputBackend::Poll(InputState& state, bool& quit) {
  held_.text.clear();
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event, quit);
  state = held_;
}

}  // namespace Engine
