#pragma once
// Placement of an object: local position, rotation and scale relative to an optional parent, with ordered children.
#include <string_view>
#include <vector>

#include "engine/math/Mathf.h"

namespace Engine {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
  void SetLocalRotation(const Quat& q) { localRotation_ = q; }
  void SetLocalScale(const Vec3& s) { localScale_ = s; }

  /// World position, rotation and scale (scale ignores rotation: no shear in this 2D engine).
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);

  /// Maps a point from this transform's space to the world and back.
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  Transform* parent() const { return parent_; }
  /// Moves under `newParent` (nullptr: the scene root). With `worldPositionStays` the world placement is kept,
  /// otherwise the local values are kept. The transform becomes the parent's last child.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  /// The index-th child in order; nullptr when out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  /// The first direct child with that name, or nullptr. A '/' in the name walks down a path.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  Transform& root();

 private:
  friend class Object;
  friend class Scene;
  void DetachFromParent();

  Object& owner_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace Engine
