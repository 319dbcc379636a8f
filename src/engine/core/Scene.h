#pragma once
// A loaded scene: owns its objects, runs their lifecycle phases, defers destruction to the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/InvokeScheduler.h"
#include "engine/core/Object.h"
#include "engine/core/PhaseList.h"
#include "engine/core/RoutineScheduler.h"

namespace Engine {

class Application;
class PhysicsWorld;

class Scene {
 public:
  Scene(Application& app, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Application& app() const { return app_; }

  /// A new active object at the origin, under `parent` or at the root.
  Object& CreateObject(std::string name, Transform* parent = nullptr);
  /// A copy of the named template at a world position and rotation, optionally under a parent.
  /// Logs an error and returns nullptr for an unknown template.
  Object* Instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                      Transform* parent = nullptr);
  /// Destroys the object (and its children) at the end of this frame, or after `delay` seconds of game time.
  void Destroy(Object& object, float delay = 0.0f);

  /// The first effectively active object with that name.
  Object* Find(std::string_view name) const;
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& object : objects_) {
      if (!object->alive() || !object->activeInHierarchy()) continue;
      if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& object : objects_) {
      if (!object->alive() || !object->activeInHierarchy()) continue;
      for (T* found : object->GetComponents<T>()) out.push_back(found);
    }
    return out;
  }
  /// Every object, in creation order (torn-down ones are removed at the end of the frame).
  const std::vector<std::shared_ptr<Object>>& objects() const { return objects_; }
  std::vector<Object*> RootObjects() const;
  /// The components the renderer draws, in creation order (any state: the renderer skips the inactive ones).
  const PhaseList& drawables() const { return drawables_; }

  PhysicsWorld& physics();
  bool hasPhysics() const { return physics_ != nullptr; }
  InvokeScheduler& invokes() { return invokes_; }
  RoutineScheduler& routines() { return routines_; }
  /// The clock routines read when they start waiting, brought up to date.
  const RoutineClock& routineClock() {
    UpdateClock();
    return clock_;
  }

  /// While a scope lives, set-up of new components waits; it runs, in creation order, when the last scope ends.
  class ConstructionScope {
   public:
    explicit ConstructionScope(Scene& scene);
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

   private:
    Scene& scene_;
  };
  bool constructing() const { return constructionDepth_ > 0; }

  // Frame phases, in the order the application runs them.
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunDelayedCallsAndRoutines();
  void RunLateUpdate();
  void ProcessDestruction();
  void RunEndOfFrame();
  /// Tears every object down (OnDisable, OnDestroy), as when the scene is unloaded.
  void Unload();

 private:
  friend class Object;
  friend class Component;

  void QueueAwake(Component& component) { pendingAwake_.push_back(&component); }
  void Enlist(Component& component, uint64_t objectSequence, uint32_t index);
  void QueueStart(Component& component) { pendingStart_.push_back(&component); }
  void TearDown(Object& object);
  void UpdateClock();
  template <class F>
  void ForEachRunnable(const PhaseList& phase, F&& f);
  void EraseTornDownFromPhases();

  Application& app_;
  std::string name_;
  int buildIndex_;
  std::vector<std::shared_ptr<Object>> objects_;
  uint64_t nextObjectSequence_ = 0;
  PhaseList fixedUpdates_;
  PhaseList updates_;
  PhaseList lateUpdates_;
  PhaseList drawables_;
  // Reused from frame to frame, so that the steady frame does not allocate.
  std::vector<Component*> runnable_;
  int phaseDepth_ = 0;
  std::vector<Component*> startBatch_;
  std::vector<std::weak_ptr<Object>> destroyBatch_;
  std::vector<Component*> pendingAwake_;
  std::vector<Component*> pendingStart_;
  std::vector<std::weak_ptr<Object>> pendingDestroy_;
  struct DelayedDestroy {
    std::weak_ptr<Object> object;
    double due;
  };
  std::vector<DelayedDestroy> delayedDestroy_;
  int constructionDepth_ = 0;
  InvokeScheduler invokes_;
  RoutineScheduler routines_;
  RoutineClock clock_;
  std::unique_ptr<PhysicsWorld> physics_;
};

}  // namespace Engine
