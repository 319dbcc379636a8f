#pragma once
// Turns the presses and releases of each poll into the held state the game reads frame by frame, at most one
// change per key and frame: a press and release between two frames reads as held (went down) in this frame and
// released (went up) in the next, so no tap is lost, however short.
#include <array>
#include <deque>

#include "engine/input/InputState.h"

namespace Engine {

class KeyTracker {
 public:
  /// Takes one poll and moves every key on by at most one change.
  void Advance(const InputState& polled);

  bool held(Key key) const { return now_[Index(key)]; }
  bool wentDown(Key key) const { return now_[Index(key)] && !before_[Index(key)]; }
  bool wentUp(Key key) const { return !now_[Index(key)] && before_[Index(key)]; }
  bool heldBefore(Key key) const { return before_[Index(key)]; }

 private:
  static constexpr size_t kCount = static_cast<size_t>(Key::Count);
  /// Changes waiting beyond this many are dropped in pairs from the oldest: a key mashed faster than the frames
  /// cannot build up a backlog.
  static constexpr size_t kMaxPending = 8;

  static size_t Index(Key key) { return static_cast<size_t>(key); }
  void Enqueue(size_t key, bool down);

  std::array<bool, kCount> now_{};
  std::array<bool, kCount> before_{};
  std::array<std::deque<bool>, kCount> pending_{};
};

}  // namespace Engine
