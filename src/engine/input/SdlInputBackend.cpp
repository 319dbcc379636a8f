#include "engine/input/SdlInputBackend.h"

#include "engine/core/Application.h"

namespace Engine {

namespace {
// Works only while the engine's keys run in the same unbroken order as SDL's codes: SDL_SCANCODE_C
// is 2 past A, giving Key::C.
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }
}  // namespace

SdlInputBackend::SdlInputBackend(ScreenMapping mapping) : mapping_(std::move(mapping)) {
  started_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  if (!started_) Application::CurrentLog().Error("input: cannot start SDL events: ", SDL_GetError());
}

SdlInputBackend::~SdlInputBackend() {
  // SDL counts subsystem starts, so this gives back only our own; `gamepads_` is destroyed after
  // this body has run.
  if (started_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

Key SdlInputBackend::FromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return Offset(Key::A, code - SDL_SCANCODE_A);
  // SDL puts 0 after 9 while the engine puts Alpha0 before Alpha1, so 0 is matched separately
  // below.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return Offset(Key::Alpha1, code - SDL_SCANCODE_1);
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return Offset(Key::F1, code - SDL_SCANCODE_F1);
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

Vec2 SdlInputBackend::FromWindow(int x, int y) const {
  return mapping_.windowToScreen(Vec2(static_cast<float>(x), static_cast<float>(y)));
}

void SdlInputBackend::HandleFinger(const SDL_TouchFingerEvent& event, InputState& state) {
  if (event.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse: the mouse itself is read
  const Vec2 window = mapping_.windowSize();
  // Fractions become window coordinates first: x 0.5 in a window 800 wide is 400.
  const Vec2 position = mapping_.windowToScreen(Vec2(event.x * window.x, event.y * window.y));
  const auto key = std::make_pair(event.touchId, event.fingerId);
  if (event.type == SDL_FINGERDOWN) {
    // Each touch gets a fresh number, so a finger that lifts and lands again counts as a new one
    // even if SDL reuses its id.
    const Finger finger{nextFinger_++, position};
    fingers_[key] = finger;
    state.touchEvents.push_back({finger.id, TouchEventKind::Down, position});
    return;
  }
  const auto it = fingers_.find(key);
  if (it == fingers_.end()) return;  // came down before we listened
  it->second.position = position;
  const bool up = event.type == SDL_FINGERUP;
  state.touchEvents.push_back({it->second.id, up ? TouchEventKind::Up : TouchEventKind::Move, position});
  if (up) fingers_.erase(it);
}

void SdlInputBackend::ReleaseEverything(InputState& state) {
  for (size_t k = 1; k < held_.size(); ++k) {
    const Key key = static_cast<Key>(k);
    if (state.held(key) && !IsGamepadKey(key)) state.Transition(key, false);
  }
  for (const auto& [id, finger] : fingers_) {
    state.touchEvents.push_back({finger.id, TouchEventKind::Up, finger.position});
  }
  fingers_.clear();
  gamepads_.ReleaseAll(state);
}

void SdlInputBackend::Handle(const SDL_Event& event, InputState& state, bool& quit) {
  if (gamepads_.Handle(event, state)) return;
  switch (event.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is not a new press.
      if (event.key.repeat) break;
      if (Key key = FromScancode(event.key.keysym.scancode); key != Key::None) {
        state.Transition(key, event.type == SDL_KEYDOWN);
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a finger: fingers are read themselves
      state.pointer = FromWindow(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      // The click carries its own position, so the pointer is right even without a motion event
      // before it.
      state.pointer = FromWindow(event.button.x, event.button.y);
      if (Key key = FromMouseButton(event.button.button); key != Key::None) {
        state.Transition(key, event.type == SDL_MOUSEBUTTONDOWN);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(event.tfinger, state);
      break;
    case SDL_TEXTINPUT:
      // One poll may bring several text events, so they are joined.
      state.text += event.text.text;
      break;
    case SDL_WINDOWEVENT:
      // Releases arriving while another window has focus never reach us: let go of everything.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything(state);
      // Pad changes missed without focus send no event later, so the pads are read directly.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) gamepads_.Resync(state);
      break;
    default:
      break;
  }
}

// `quit` is only set here, not cleared, so the caller must start it at false.
void SdlInputBackend::Poll(InputState& state, bool& quit) {
  state = InputState{};
  // Events tell only of changes: without this, a key held since an earlier poll would read as up.
  state.keys = held_;
  state.pointer = pointer_;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event, state, quit);
  // Comes after the loop so that the axes and pad list reflect the last event.
  gamepads_.Report(state);
  held_ = state.keys;
  pointer_ = state.pointer;
}

}  // namespace Engine
