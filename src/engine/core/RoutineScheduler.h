#pragma once
// Owns the running routines of one scene and resumes them at their moments in the frame.
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace Engine {

class Component;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineId Start(Component& owner, Routine routine, const RoutineClock& clock);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  /// Resumes every routine whose wait (other than end of frame) is over.
  void ResumeDue(const RoutineClock& clock);
  /// Resumes the routines waiting for the end of this frame.
  void ResumeEndOfFrame(const RoutineClock& clock);
  size_t CountOf(const Component& owner) const;

 private:
  struct Entry {
    RoutineId id = 0;
    Component* owner = nullptr;
    Routine::Handle root;
    RoutineWait wait;
    bool stopped = false;
  };

  void Resume(Entry& entry);
  void Sweep();
  /// The routines present now, in a buffer kept between frames.
  std::vector<Entry*>& TakePresent();

  std::vector<std::unique_ptr<Entry>> entries_;
  RoutineId nextId_ = 1;
  int resumeDepth_ = 0;
  std::vector<Entry*> present_;
};

}  // namespace Engine
