#include "engine/core/Component.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace Engine {

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
Application& Component::app() const { return object_->scene().app(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !tornDown_ && object_->activeInHierarchy(); }

// Before Awake has run, or while the object is inactive, only the flag changes; HandleActivation
// reads it at the next activation.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!awoken_ || tornDown_ || !object_->activeInHierarchy()) return;
  if (enabled && !enableReported_) {
    enableReported_ = true;
    OnEnable();
    if (!started_) scene().QueueStart(*this);
  } else if (!enabled && enableReported_) {
    enableReported_ = false;
    OnDisable();
  }
}

void Component::HandleActivation(bool active) {
  if (tornDown_) return;
  if (active) {
    if (!awoken_) {
      awoken_ = true;
      scene().QueueStart(*this);
      Awake();
      if (tornDown_ || !object_->activeInHierarchy()) return;
    } else if (!started_) {
      // It left the start queue while it could not run.
      scene().QueueStart(*this);
    }
    if (enabled_ && !enableReported_) {
      enableReported_ = true;
      OnEnable();
    }
  } else {
    if (enableReported_) {
      enableReported_ = false;
      OnDisable();
    }
    // Routines end when their object goes inactive; delayed calls survive it.
    scene().routines().StopAll(*this);
  }
}

// The due time counts from the current game time, which inside a fixed step is that step's. At
// time 10, a delay of 2 makes the call due at 12.
void Component::Invoke(const std::string& method, float delay) {
  scene().invokes().Schedule(*this, method, app().time().time + Time::Seconds(delay));
}

void Component::InvokeRepeating(const std::string& method, float delay, float interval) {
  scene().invokes().ScheduleRepeating(*this, method, app().time().time + Time::Seconds(delay),
                                      Time::Seconds(interval));
}

void Component::CancelInvoke() { scene().invokes().Cancel(*this); }
void Component::CancelInvoke(const std::string& method) { scene().invokes().Cancel(*this, method); }
bool Component::IsInvoking() const { return scene().invokes().IsPending(*this); }
bool Component::IsInvoking(const std::string& method) const { return scene().invokes().IsPending(*this, method); }

RoutineId Component::StartRoutine(Routine routine) {
  // Like the per-frame calls, a routine cannot start on an inactive object.
  if (tornDown_ || !object_->activeInHierarchy()) return 0;
  return scene().routines().Start(*this, std::move(routine), scene().routineClock());
}

void Component::StopRoutine(RoutineId id) { scene().routines().Stop(id); }
void Component::StopAllRoutines() { scene().routines().StopAll(*this); }

}  // namespace Engine
