#include "engine/input/ScriptedInputBackend.h"

namespace Engine {

void ScriptedInputBackend::Queue(const InputState& state, int frames) {
  for (int i = 0; i < frames; ++i) {
    frames_.push_back(state);
    if (i > 0) frames_.back().text.clear();
  }
  last_ = state;
}

void ScriptedInputBackend::QueueKeys(std::initializer_list<Key> keys, int frames) {
  InputState state;
  state.pointer = last_.pointer;
  for (Key key : keys) state.Set(key, true);
  Queue(state, frames);
}

void ScriptedInputBackend::QueuePointer(Vec2 position, bool down, int frames) {
  InputState state;
  state.pointer = position;
  state.pointerDown = down;
  state.Set(Key::Mouse0, down);
  Queue(state, frames);
}

void ScriptedInputBackend::Poll(InputState& state, bool& quit) {
  if (frames_.empty()) {
    state = InputState{};
    state.pointer = polledPointer_;
  } else {
    state = std::move(frames_.front());
    frames_.pop_front();
  }
  polledPointer_ = state.pointer;
  if (quitPending_) {
    quit = true;
    quitPending_ = false;
  }
}

}  // namespace Engine
