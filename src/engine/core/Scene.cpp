#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

namespace {
// Guards against set-up handlers that keep creating objects forever.
constexpr int kMaxPhasePasses = 1000;
}  // namespace

Scene::Scene(Application& app, std::string name, int buildIndex)
    : app_(app), name_(std::move(name)), buildIndex_(buildIndex) {
  UpdateClock();
}

Scene::~Scene() {
  Unload();
  objects_.clear();
  physics_.reset();
}

PhysicsWorld& Scene::physics() {
  if (!physics_) physics_ = std::make_unique<PhysicsWorld>(*this);
  return *physics_;
}

Object& Scene::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_shared<Object>(*this, std::move(name));
  object->sequence_ = nextObjectSequence_++;
  objects_.push_back(object);
  if (parent) object->transform().SetParent(parent, false);
  return *object;
}

Object* Scene::Instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                           Transform* parent) {
  const TemplateRegistry::Builder* builder = app_.templates().Find(templateName);
  if (!builder) {
    Application::CurrentLog().Error("The object you want to instantiate is null: no template named \"", templateName,
                                    "\".");
    return nullptr;
  }
  ConstructionScope scope(*this);
  Object& root = CreateObject(templateName, parent);
  (*builder)(root);
  root.transform().SetPosition(position);
  root.transform().SetRotation(rotation);
  return &root;
}

void Scene::Destroy(Object& object, float delay) {
  if (!object.alive()) return;
  if (delay > 0.0f) {
    delayedDestroy_.push_back({object.weak_from_this(), app_.time().time + Time::Seconds(delay)});
    return;
  }
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  pendingDestroy_.push_back(object.weak_from_this());
}

Object* Scene::Find(std::string_view name) const {
  for (const auto& object : objects_) {
    if (object->alive() && object->name() == name && object->activeInHierarchy()) return object.get();
  }
  return nullptr;
}

std::vector<Object*> Scene::RootObjects() const {
  std::vector<Object*> roots;
  for (const auto& object : objects_) {
    if (object->alive() && !object->transform().parent()) roots.push_back(object.get());
  }
  return roots;
}

Scene::ConstructionScope::ConstructionScope(Scene& scene) : scene_(scene) { ++scene_.constructionDepth_; }

Scene::ConstructionScope::~ConstructionScope() {
  if (--scene_.constructionDepth_ > 0) return;
  // The batch is taken off the queue first: an object a set-up handler builds (in a scope of its own) is set up
  // when that scope ends, before the handler returns, and the rest of this batch waits for the handler, so the
  // components of one object are set up one after the other, never inside each other's handlers. Torn-down
  // components stay allocated until the end of the frame; the flag tells.
  std::vector<Component*> batch;
  batch.swap(scene_.pendingAwake_);
  for (Component* component : batch) {
    if (!component->tornDown_ && component->object().activeInHierarchy()) component->HandleActivation(true);
  }
}

void Scene::UpdateClock() {
  clock_.gameTime = app_.time().time;
  clock_.realTime = app_.time().realtimeSinceStartup;
  clock_.frame = app_.time().frameCount;
}

void Scene::Enlist(Component& component, uint64_t objectSequence, uint32_t index) {
  const uint8_t phases = component.phases();
  if (phases & Phase::kFixedUpdate) fixedUpdates_.Add(component, objectSequence, index);
  if (phases & Phase::kUpdate) updates_.Add(component, objectSequence, index);
  if (phases & Phase::kLateUpdate) lateUpdates_.Add(component, objectSequence, index);
  if (phases & Phase::kDraw) drawables_.Add(component, objectSequence, index);
}

void Scene::EraseTornDownFromPhases() {
  for (PhaseList* list : {&fixedUpdates_, &updates_, &lateUpdates_, &drawables_}) list->EraseTornDown();
}

template <class F>
void Scene::ForEachRunnable(const PhaseList& phase, F&& f) {
  // The phase runs over the components runnable as it begins. A phase run from inside another (a handler
  // ticking the scene) takes a buffer of its own.
  std::vector<Component*> nested;
  std::vector<Component*>& runnable = phaseDepth_ == 0 ? runnable_ : nested;
  ++phaseDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{phaseDepth_};
  runnable.clear();
  const Object* last = nullptr;
  bool lastActive = false;
  for (const PhaseList::Entry& entry : phase.entries()) {
    Component* component = entry.component;
    if (!component->started_ || !component->enabled_ || component->tornDown_) continue;
    if (component->object_ != last) {
      last = component->object_;
      lastActive = last->alive() && last->activeInHierarchy();
    }
    if (lastActive) runnable.push_back(component);
  }
  // An object deactivated or disabled by an earlier handler of this phase is skipped.
  for (Component* component : runnable) {
    if (!component->tornDown_ && component->enabled_ && component->object().activeInHierarchy()) f(*component);
  }
}

void Scene::RunPendingStarts() {
  // The batch swaps buffers with the queue, so that their room is kept between frames. A component that
  // cannot start yet (disabled, or on an inactive object such as a pooled one) leaves the queue: it is
  // queued again when it is enabled or its object activated, so idle pools cost nothing here.
  int passes = 0;
  while (!pendingStart_.empty() && passes++ < kMaxPhasePasses) {
    startBatch_.clear();
    startBatch_.swap(pendingStart_);
    for (size_t i = 0; i < startBatch_.size(); ++i) {
      Component* component = startBatch_[i];
      if (component->tornDown_ || component->started_) continue;
      if (!component->enabled_ || !component->object().activeInHierarchy()) continue;
      component->started_ = true;
      component->Start();
    }
  }
}

void Scene::RunFixedUpdate() {
  ForEachRunnable(fixedUpdates_, [](Component& c) { c.FixedUpdate(); });
}

void Scene::RunUpdate() {
  ForEachRunnable(updates_, [](Component& c) { c.Update(); });
}

void Scene::RunDelayedCallsAndRoutines() {
  UpdateClock();
  invokes_.RunDue(clock_.gameTime);
  routines_.ResumeDue(clock_);
}

void Scene::RunLateUpdate() {
  ForEachRunnable(lateUpdates_, [](Component& c) { c.LateUpdate(); });
}

void Scene::RunEndOfFrame() {
  UpdateClock();
  routines_.ResumeEndOfFrame(clock_);
}

void Scene::ProcessDestruction() {
  const double now = app_.time().time;
  for (auto& delayed : delayedDestroy_) {
    if (Time::Reached(now, delayed.due)) {
      if (auto object = delayed.object.lock()) Destroy(*object);
      delayed.object.reset();
    }
  }
  std::erase_if(delayedDestroy_, [](const DelayedDestroy& d) { return d.object.expired(); });

  if (pendingDestroy_.empty()) return;
  int passes = 0;
  while (!pendingDestroy_.empty() && passes++ < kMaxPhasePasses) {
    destroyBatch_.clear();
    destroyBatch_.swap(pendingDestroy_);
    for (auto& weak : destroyBatch_) {
      if (auto object = weak.lock(); object && object->alive()) TearDown(*object);
    }
  }
  destroyBatch_.clear();
  EraseTornDownFromPhases();
  std::erase_if(objects_, [](const auto& object) { return !object->alive(); });
}

void Scene::TearDown(Object& object) {
  const bool wasActive = object.activeInHierarchy();
  for (const auto& component : object.components()) {
    if (wasActive && component->enableReported_) {
      component->enableReported_ = false;
      component->OnDisable();
    }
    invokes_.Cancel(*component);
    routines_.StopAll(*component);
  }
  // Children go with their parent; copy the list, since tearing down detaches them.
  const std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) {
    if (child->object().alive()) TearDown(child->object());
  }
  for (const auto& component : object.components()) {
    if (component->awoken_) component->OnDestroy();
    component->tornDown_ = true;
    // The queues hold raw pointers; the component is freed once the object leaves objects_.
    std::erase(pendingStart_, component.get());
    std::erase(pendingAwake_, component.get());
  }
  object.transform().DetachFromParent();
  object.tornDown_ = true;
}

void Scene::Unload() {
  for (Object* root : RootObjects()) {
    if (root->alive()) TearDown(*root);
  }
  // Objects torn down by handlers above may have created new ones; those go too.
  for (int pass = 0; pass < kMaxPhasePasses; ++pass) {
    auto roots = RootObjects();
    if (roots.empty()) break;
    for (Object* root : roots) TearDown(*root);
  }
  EraseTornDownFromPhases();
  std::erase_if(objects_, [](const auto& object) { return !object->alive(); });
  pendingStart_.clear();
  pendingAwake_.clear();
  pendingDestroy_.clear();
  delayedDestroy_.clear();
}

}  // namespace Engine
