/*
 * Plays back prepared input states, one per poll. The helpers each build one state and hand it to
 * Queue, which appends the copies and remembers the state so that NextFrame can carry its pointer
 * on. Poll takes from the front, independently of what is queued behind it.
 */
#include "engine/input/ScriptedInputBackend.h"

namespace Engine {

void ScriptedInputBackend::Queue(const InputState& state, int frames) {
  for (int i = 0; i < frames; ++i) {
    frames_.push_back(state);
    // Held keys last for all the frames, but events happen once: text "a" queued for 3 frames is
    // typed once.
    if (i > 0) {
      frames_.back().text.clear();
      frames_.back().transitions.clear();
      frames_.back().touchEvents.clear();
    }
  }
  last_ = state;
}

InputState ScriptedInputBackend::NextFrame() const {
  InputState state;
  state.pointer = last_.pointer;
  return state;
}

void ScriptedInputBackend::QueueKeys(std::initializer_list<Key> keys, int frames) {
  InputState state = NextFrame();
  for (Key key : keys) state.Set(key, true);
  Queue(state, frames);
}

void ScriptedInputBackend::QueueTap(std::initializer_list<Key> keys) {
  InputState state = NextFrame();
  for (Key key : keys) {
    // The pair leaves the key up in `keys`, so the tap shows only in the transitions.
    state.Transition(key, true);
    state.Transition(key, false);
  }
  Queue(state);
}

void ScriptedInputBackend::QueuePointer(Vec2 position, bool down, int frames) {
  InputState state;
  state.pointer = position;
  state.Set(Key::Mouse0, down);
  Queue(state, frames);
}

void ScriptedInputBackend::QueueClick(Vec2 position) {
  InputState state;
  state.pointer = position;
  state.Transition(Key::Mouse0, true);
  state.Transition(Key::Mouse0, false);
  Queue(state);
}

void ScriptedInputBackend::QueueTouches(std::vector<TouchEvent> events) {
  InputState state = NextFrame();
  state.touchEvents = std::move(events);
  Queue(state);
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
