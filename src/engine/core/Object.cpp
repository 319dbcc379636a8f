/*
 * Works out whether an object is effectively active from its own flag and those of its ancestors,
 * and tells components when that result flips. SetActive compares the state before and after its
 * change, and only a difference is propagated, first to the object's components and then down
 * through its children. Attach enlists a new component with the scene and either activates it at
 * once or queues it while the scene is constructing.
 */
#include "engine/core/Object.h"

#include "engine/core/Scene.h"

namespace Engine {

Object::Object(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

Application& Object::app() const { return scene_.app(); }

void Object::SetLayer(int layer) { layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

bool Object::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (!t->object().activeSelf_) return false;
  }
  return !tornDown_;
}

bool Object::destroyRequested() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (t->object().destroyRequested_) return true;
  }
  return false;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active || tornDown_) return;
  const bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  HierarchyActivationMayHaveChanged(wasActive);
}

void Object::HierarchyActivationMayHaveChanged(bool wasActive) {
  const bool nowActive = activeInHierarchy();
  if (nowActive != wasActive) PropagateActivation(nowActive);
}

void Object::PropagateActivation(bool active) {
  // Indexed, because a handler may add a component and so reallocate the vector.
  for (size_t i = 0; i < components_.size(); ++i) {
    // A handler may have flipped the state back; stop propagating a stale change.
    if (activeInHierarchy() != active) return;
    components_[i]->HandleActivation(active);
  }
  const std::vector<Transform*> children = transform_.children();
  for (Transform* child : children) {
    // A child whose own flag is off was inactive before and stays so, so its subtree has no change
    // to hear of.
    if (child->object().activeSelf_ && child->object().alive()) child->object().PropagateActivation(active);
  }
}

void Object::Attach(std::unique_ptr<Component> component, uint8_t phases) {
  component->object_ = this;
  component->phases_ |= phases;
  Component& ref = *component;
  components_.push_back(std::move(component));
  scene_.Enlist(ref, sequence_, static_cast<uint32_t>(components_.size() - 1));
  if (scene_.constructing()) {
    scene_.QueueAwake(ref);
  } else if (activeInHierarchy()) {
    ref.HandleActivation(true);
  }
}

}  // namespace Engine
