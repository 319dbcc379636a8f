#include "engine/core/InvokeScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {
// Bounds the catch-up of a repeated call after a long frame.
constexpr int kMaxRepeatsPerFrame = 64;
}  // namespace

void InvokeScheduler::Schedule(Component& owner, const std::string& method, double due) {
  Add(owner, method, due, 0.0, false);
}

void InvokeScheduler::ScheduleRepeating(Component& owner, const std::string& method, double due, double interval) {
  Add(owner, method, due, interval, true);
}

void InvokeScheduler::Add(Component& owner, const std::string& method, double due, double interval, bool repeating) {
  entries_.push_back(Entry{&owner, method, due, interval, repeating, nextOrder_++});
}

void InvokeScheduler::Cancel(const Component& owner) {
  for (auto& entry : entries_) {
    if (entry.owner == &owner) entry.cancelled = true;
  }
}

void InvokeScheduler::Cancel(const Component& owner, const std::string& method) {
  for (auto& entry : entries_) {
    if (entry.owner == &owner && entry.method == method) entry.cancelled = true;
  }
}

bool InvokeScheduler::IsPending(const Component& owner) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return !e.cancelled && e.owner == &owner; });
}

bool InvokeScheduler::IsPending(const Component& owner, const std::string& method) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return !e.cancelled && e.owner == &owner && e.method == method; });
}

void InvokeScheduler::RunDue(double now) {
  // Cancelled calls go here too, so that calls scheduled and cancelled frame after frame do not pile up.
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
  // Calls scheduled by the handlers below wait for a later frame.
  const uint64_t firstNew = nextOrder_;
  for (auto& entry : entries_) entry.ranThisFrame = false;
  for (int pass = 0; pass < kMaxRepeatsPerFrame; ++pass) {
    due_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (!entry.cancelled && !entry.ranThisFrame && Time::Reached(now, entry.due) && entry.order < firstNew) {
        due_.push_back({entry.due, entry.order, i});
      }
    }
    if (due_.empty()) break;
    // Earliest first, then in the order they were scheduled.
    std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Within a pass entries are only appended or marked cancelled, so their places hold.
    for (const Due& call : due_) {
      Entry& entry = entries_[call.index];
      if (entry.cancelled) continue;
      if (!entry.repeating) {
        entry.cancelled = true;
      } else if (entry.interval > 0.0) {
        entry.due += entry.interval;
      } else {
        entry.ranThisFrame = true;  // no interval: once per frame
      }
      // Copied before calling: handlers may schedule (and so reallocate) more calls. The buffer keeps its room.
      Component* owner = entry.owner;
      calling_.assign(entry.method);
      const CallStatus status = owner->methods().Call(calling_, {});
      if (status != CallStatus::Ok) {
        Application::CurrentLog().Error("Trying to Invoke method: ", owner->object().name(), ".", calling_,
                                        " couldn't be called (", CallStatusName(status), ").");
      }
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
  }
}

}  // namespace Engine
