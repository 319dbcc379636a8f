#include "engine/input/TouchTracker.h"

#include <algorithm>

namespace Engine {

TouchTracker::Track* TouchTracker::OpenTrack(int64_t finger) {
  for (Track& track : tracks_) {
    // A lifted track may still have events queued when the same finger comes down again, so only a
    // track still down takes new ones.
    if (track.fingerDown && track.finger == finger) return &track;
  }
  return nullptr;
}

int TouchTracker::FreeFingerId() const {
  for (int id = 0;; ++id) {
    const bool used =
        std::any_of(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.touch.fingerId == id; });
    if (!used) return id;
  }
}

void TouchTracker::Take(const TouchEvent& event) {
  Track* open = OpenTrack(event.finger);
  if (event.kind == TouchEventKind::Down) {
    // A finger that comes down again without having lifted lifts first where it was.
    if (open) Take({event.finger, TouchEventKind::Up, open->pending.empty() ? open->touch.position
                                                                            : open->pending.back().position});
    Track track;
    track.finger = event.finger;
    track.touch.fingerId = FreeFingerId();
    track.pending.push_back(event);
    tracks_.push_back(std::move(track));
    return;
  }
  if (!open) return;  // a finger that came down before we listened
  open->pending.push_back(event);
  if (event.kind == TouchEventKind::Up) open->fingerDown = false;
}

void TouchTracker::Step(Track& track) {
  Touch& touch = track.touch;
  if (!track.reported) {
    track.reported = true;
    touch.position = track.pending.front().position;
    touch.deltaPosition = Vec2(0.0f);
    touch.phase = TouchPhase::Began;
    track.pending.pop_front();
    return;
  }
  const Vec2 start = touch.position;
  touch.phase = TouchPhase::Stationary;
  while (!track.pending.empty()) {
    const TouchEvent event = track.pending.front();
    track.pending.pop_front();
    touch.position = event.position;
    if (event.kind == TouchEventKind::Up) {
      touch.phase = TouchPhase::Ended;
      break;
    }
  }
  touch.deltaPosition = touch.position - start;
  // A move there and back between two frames sums to zero and stays Stationary.
  if (touch.phase == TouchPhase::Stationary && touch.deltaPosition != Vec2(0.0f)) touch.phase = TouchPhase::Moved;
}

void TouchTracker::Advance(const std::vector<TouchEvent>& events) {
  // Runs before the new events are taken, so an id shown as Ended last frame is free for a finger
  // coming down now.
  std::erase_if(tracks_, [](const Track& t) { return t.reported && t.touch.phase == TouchPhase::Ended; });
  for (const TouchEvent& event : events) Take(event);
  touches_.clear();
  for (Track& track : tracks_) {
    Step(track);
    touches_.push_back(track.touch);
  }
}

}  // namespace Engine
