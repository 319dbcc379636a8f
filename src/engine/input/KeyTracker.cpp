#include "engine/input/KeyTracker.h"

namespace Engine {

void KeyTracker::Enqueue(size_t key, bool down) {
  auto& queue = pending_[key];
  const bool last = queue.empty() ? now_[key] : queue.back();
  if (down == last) return;  // no change: a repeat, or a release of a key never seen pressed
  queue.push_back(down);
  while (queue.size() > kMaxPending) queue.erase(queue.begin(), queue.begin() + 2);
}

void KeyTracker::Advance(const InputState& polled) {
  before_ = now_;
  for (const KeyTransition& transition : polled.transitions) {
    if (transition.key != Key::None && transition.key < Key::Count) Enqueue(Index(transition.key), transition.down);
  }
  for (size_t key = 1; key < kCount; ++key) {
    Enqueue(key, polled.keys[key]);  // the held state at the end of the poll is the last word
    auto& queue = pending_[key];
    if (!queue.empty()) {
      now_[key] = queue.front();
      queue.pop_front();
    }
  }
}

}  // namespace Engine
