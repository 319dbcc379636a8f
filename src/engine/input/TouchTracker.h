#pragma once
// Turns finger events into the touches the game reads frame by frame. A finger's first frame is Began, its last
// Ended; in between it is Moved or Stationary. A finger that comes down and lifts between two frames is Began in
// this frame and Ended in the next, so a tap shorter than a frame still counts.
#include <deque>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/input/Touch.h"

namespace Engine {

class TouchTracker {
 public:
  /// Takes one poll's finger events and moves every finger on by a frame.
  void Advance(const std::vector<TouchEvent>& events);
  /// The fingers of this frame, in the order they came down.
  const std::vector<Touch>& touches() const { return touches_; }

 private:
  struct Track {
    int64_t finger = 0;
    bool fingerDown = true;  ///< its lift has not come in yet
    bool reported = false;   ///< has been in a frame
    Touch touch;
    std::deque<TouchEvent> pending;
  };

  void Take(const TouchEvent& event);
  Track* OpenTrack(int64_t finger);
  int FreeFingerId() const;
  static void Step(Track& track);

  std::vector<Track> tracks_;
  std::vector<Touch> touches_;
};

}  // namespace Engine
