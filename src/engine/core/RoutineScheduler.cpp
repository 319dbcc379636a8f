/*
 * Keeps each routine together with its wait state and resumes it when that wait is over. Start
 * runs a routine at once up to its first wait or its end; after that ResumeDue handles timed,
 * next-frame and predicate waits, and ResumeEndOfFrame the remaining kind. Stopping or finishing
 * only marks an entry, and Sweep destroys the marked frames once resumeDepth_ is back to zero.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

namespace Engine {

RoutineScheduler::~RoutineScheduler() {
  for (auto& entry : entries_) {
    if (entry->root) entry->root.destroy();
  }
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine, const RoutineClock& clock) {
  if (!routine.valid()) return 0;
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->owner = &owner;
  entry->root = routine.Release();
  entry->root.promise().wait = &entry->wait;
  // Kept by pointer, so the clock must outlive the routine; each wait reads its current values
  // when it begins.
  entry->root.promise().clock = &clock;
  entry->wait.innermost = entry->root;
  Entry& ref = *entry;
  entries_.push_back(std::move(entry));
  Resume(ref);
  // Read before Sweep, which may free the entry. A routine that ended or was stopped during this
  // first resume yields 0, just as an invalid one does.
  const RoutineId id = ref.stopped ? 0 : ref.id;
  Sweep();
  return id;
}

void RoutineScheduler::Resume(Entry& entry) {
  ++resumeDepth_;
  // Cleared first, because the routine arms its next wait while it runs. The innermost nested
  // routine is resumed, and when it ends its final awaiter continues the parent within the same
  // call.
  entry.wait.kind = WaitKind::None;
  entry.wait.innermost.resume();
  --resumeDepth_;
  if (entry.root.done()) entry.stopped = true;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& entry : entries_) {
    if (entry->id == id) entry->stopped = true;
  }
  Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& entry : entries_) {
    if (entry->owner == &owner) entry->stopped = true;
  }
  Sweep();
}

// Frames are destroyed only when no routine is running, so a routine may stop itself or its object.
void RoutineScheduler::Sweep() {
  if (resumeDepth_ > 0) return;
  for (auto& entry : entries_) {
    if (entry->stopped && entry->root) {
      entry->root.destroy();
      entry->root = {};
    }
  }
  std::erase_if(entries_, [](const auto& entry) { return !entry->root; });
}

void RoutineScheduler::ResumeDue(const RoutineClock& clock) {
  // Routines started during this pass wait for their own moment; only those present now are looked at.
  std::vector<Entry*>& present = TakePresent();
  for (Entry* entry : present) {
    if (entry->stopped) continue;
    const RoutineWait& wait = entry->wait;
    bool due = false;
    switch (wait.kind) {
      // The frame test makes even a zero-second wait begun in frame 7 last until frame 8.
      case WaitKind::GameSeconds: due = clock.frame > wait.frame && Time::Reached(clock.gameTime, wait.until); break;
      case WaitKind::RealSeconds: due = clock.frame > wait.frame && Time::Reached(clock.realTime, wait.until); break;
      case WaitKind::NextFrame: due = clock.frame > wait.frame; break;
      case WaitKind::Until: due = clock.frame > wait.frame && wait.predicate && wait.predicate(); break;
      case WaitKind::EndOfFrame:
      case WaitKind::None: break;
    }
    if (due) Resume(*entry);
  }
  Sweep();
}

void RoutineScheduler::ResumeEndOfFrame(const RoutineClock&) {
  std::vector<Entry*>& present = TakePresent();
  for (Entry* entry : present) {
    if (!entry->stopped && entry->wait.kind == WaitKind::EndOfFrame) Resume(*entry);
  }
  Sweep();
}

std::vector<RoutineScheduler::Entry*>& RoutineScheduler::TakePresent() {
  present_.clear();
  for (auto& entry : entries_) present_.push_back(entry.get());
  return present_;
}

size_t RoutineScheduler::CountOf(const Component& owner) const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
    return entry->owner == &owner && !entry->stopped;
  }));
}

}  // namespace Engine
