#pragma once
// A behaviour attached to an object, with the engine's lifecycle, delayed calls by name and timed routines.
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/MethodTable.h"
#include "engine/core/Routine.h"

namespace Engine {

class Object;
class Transform;
class Scene;
class Application;
class Collider2D;
struct Collision2D;

/// The per-frame phases, as bits: a scene visits a component only in the phases its class overrides.
namespace Phase {
constexpr uint8_t kFixedUpdate = 1;
constexpr uint8_t kUpdate = 2;
constexpr uint8_t kLateUpdate = 4;
/// Drawn by the renderer (set by Renderable).
constexpr uint8_t kDraw = 8;
}  // namespace Phase

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  Application& app() const;

  bool enabled() const { return enabled_; }
  /// Runs OnEnable/OnDisable when the object is active in the hierarchy.
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  /// False once the object was torn down.
  bool alive() const { return !tornDown_; }
  /// The Phase bits this component takes part in.
  uint8_t phases() const { return phases_; }

  // Lifecycle, called by the engine.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}

  // Named methods, shared by delayed calls and remote calls.
  void RegisterMethod(const std::string& name, MethodTable::Method method) {
    methods_.Register(name, std::move(method));
  }
  template <class C, class... A>
  void RegisterMethod(const std::string& name, void (C::*fn)(A...)) {
    methods_.Register(name, MethodTable::Bind(static_cast<C*>(this), fn));
  }
  const MethodTable& methods() const { return methods_; }

  /// Runs the named method once, `delay` seconds of game time from now.
  void Invoke(const std::string& method, float delay);
  /// Runs the named method after `delay`, then every `interval` seconds.
  void InvokeRepeating(const std::string& method, float delay, float interval);
  /// Cancels every pending delayed call of this component.
  void CancelInvoke();
  void CancelInvoke(const std::string& method);
  bool IsInvoking() const;
  bool IsInvoking(const std::string& method) const;

  /// Runs the routine at once up to its first wait; it then resumes between the per-frame and late calls.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 protected:
  Component() = default;
  /// For bases whose components the renderer draws.
  explicit Component(uint8_t phases) : phases_(phases) {}

 private:
  friend class Object;
  friend class Scene;

  void HandleActivation(bool active);

  Object* object_ = nullptr;
  MethodTable methods_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableReported_ = false;
  bool started_ = false;
  bool tornDown_ = false;
  uint8_t phases_ = 0;
};

/// The per-frame phases that `T` overrides. The overrides must be public, so that they can be told apart here.
template <class T>
constexpr uint8_t PhasesOf() {
  static_assert(requires { &T::FixedUpdate; &T::Update; &T::LateUpdate; },
                "a component's FixedUpdate, Update and LateUpdate must be public");
  using Plain = void (Component::*)();
  uint8_t phases = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Plain>) phases |= Phase::kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), Plain>) phases |= Phase::kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Plain>) phases |= Phase::kLateUpdate;
  return phases;
}

}  // namespace Engine
