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
  // Calls scheduled by the handlers below wait for a later frame.
  const uint64_t firstNew = nextOrder_;
  for (auto& entry : entries_) entry.ranThisFrame = false;
  for (int pass = 0; pass < kMaxRepeatsPerFrame; ++pass) {
    std::vector<size_t> due;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (!entry.cancelled && !entry.ranThisFrame && Time::Reached(now, entry.due) && entry.order < firstNew) {
        due.push_back(i);
      }
    }
    if (due.empty()) break;
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
      return entries_[a].due != entries_[b].due ? entries_[a].due < entries_[b].due
                                                : entries_[a].order < entries_[b].order;
    });
    // Copy what is needed before calling: handlers may schedule (and so reallocate) more calls.
    std::vector<Entry> batch;
    for (size_t i : due) batch.push_back(entries_[i]);
    for (const Entry& call : batch) {
      auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.order == call.order; });
      if (it == entries_.end() || it->cancelled) continue;
      if (!it->repeating) {
        it->cancelled = true;
      } else if (it->interval > 0.0) {
        it->due += it->interval;
      } else {
        it->ranThisFrame = true;  // no interval: once per frame
      }
      const CallStatus status = call.owner->methods().Call(call.method, {});
      if (status != CallStatus::Ok) {
        Application::CurrentLog().Error("Trying to Invoke method: ", call.owner->object().name(), ".", call.method,
                             " couldn't be called (", CallStatusName(status), ").");
      }
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
  }
}

}  // namespace Engine
