#pragma once
// Input that tests drive: one queued state per poll, in the order queued.
#include <deque>
#include <initializer_list>
#include <vector>

#include "engine/input/Input.h"

namespace Engine {

class ScriptedInputBackend final : public InputBackend {
 public:
  /// `frames` polls report `state`; its text, transitions and finger events come with the first of them only.
  void Queue(const InputState& state, int frames = 1);
  /// `frames` polls holding exactly `keys`, the pointer left as last queued.
  void QueueKeys(std::initializer_list<Key> keys, int frames = 1);
  /// One poll in which each key goes down and up again: a tap shorter than a frame.
  void QueueTap(std::initializer_list<Key> keys);
  /// `frames` polls with the pointer at `position` (pixels, origin bottom-left), pressed or not, no keys held.
  void QueuePointer(Vec2 position, bool down, int frames = 1);
  /// One poll in which the left button presses and releases at `position`.
  void QueueClick(Vec2 position);
  /// One poll with these finger events, no keys held, the pointer left as last queued.
  void QueueTouches(std::vector<TouchEvent> events);
  /// The next poll also reports that quit was asked.
  void QueueQuit() { quitPending_ = true; }
  /// Polls still queued.
  int pending() const { return static_cast<int>(frames_.size()); }

  /// Reports the next queued frame; with none left, nothing is held and the pointer stays where it was.
  void Poll(InputState& state, bool& quit) override;

 private:
  InputState NextFrame() const;

  std::deque<InputState> frames_;
  InputState last_;  ///< the last frame queued, for the pointer of the next
  Vec2 polledPointer_{0.0f};
  bool quitPending_ = false;
};

}  // namespace Engine
