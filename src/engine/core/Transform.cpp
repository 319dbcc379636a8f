/*
 * Computes world placement on demand by walking up the parents, and stores only local values, so
 * moving a parent needs no update of its children. World setters convert into the parent's space
 * first. SetParent and DetachFromParent keep the parent pointer and the parent's child list in
 * step.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace Engine {

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const Vec3& world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(const Quat& world) {
  localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

// Scales, rotates, then translates: with scale 2, a quarter turn about z and position (5,0,0), the
// point (1,0,0) becomes (2,0,0), (0,2,0), then (5,2,0).
Vec3 Transform::TransformPoint(const Vec3& local) const { return position() + rotation() * (lossyScale() * local); }

// Undoes those steps in reverse order; an axis with zero scale yields 0 instead of a division by
// zero.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const Vec3 scale = lossyScale();
  const Vec3 unrotated = glm::inverse(rotation()) * (world - position());
  auto safeDivide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {safeDivide(unrotated.x, scale.x), safeDivide(unrotated.y, scale.y), safeDivide(unrotated.z, scale.z)};
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  // Refuses cycles, which would make the walks up the parents endless.
  if (newParent == this || (newParent && newParent->IsChildOf(*this))) return;
  const bool wasActive = owner_.activeInHierarchy();
  // Read before relinking, since position() and rotation() would otherwise go through the new
  // parent.
  const Vec3 worldPosition = position();
  const Quat worldRotation = rotation();
  DetachFromParent();
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  // Local scale is left alone, so moving from the root to a parent of scale 2 doubles the world
  // scale.
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
  }
  owner_.HierarchyActivationMayHaveChanged(wasActive);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Only the first child matching the head is followed; a later sibling of the same name is not
// tried if the rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* child : children_) {
    if (child->owner_.name() == head) {
      return slash == std::string_view::npos ? child : child->Find(path.substr(slash + 1));
    }
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace Engine
