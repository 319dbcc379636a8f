#pragma once
// Base of the 2D colliders. While enabled on an active object it is in its scene's physics world, carried by
// the nearest Rigidbody2D on its object or above it, or by a static body of its own when there is none.
#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {

class ColliderShapeSink;
class PhysicsWorld;
class Rigidbody2D;
struct ColliderRecord;

class Collider2D : public Component {
 public:
  static constexpr float kDefaultFriction = 0.4f;

  bool isTrigger() const { return isTrigger_; }
  /// A trigger reports overlaps and never pushes.
  void SetTrigger(bool trigger);
  /// Shift of the shape in the object's local space, before scale.
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  /// Restitution, 0 (no bounce) to 1.
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  /// The body that moves this collider; nullptr for a static one.
  Rigidbody2D* attachedRigidbody() const;
  /// True while the collider is in the physics world (queries and reports see it).
  bool inWorld() const { return record_ != nullptr; }

 protected:
  Collider2D() = default;
  /// Called by subclasses after a change of their geometry.
  void ShapeChanged();
  /// Hands the shapes to the sink, in local space around the offset.
  virtual void BuildShapes(ColliderShapeSink& sink) const = 0;

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsWorld;

  bool isTrigger_ = false;
  Vec2 offset_{0.0f};
  float friction_ = kDefaultFriction;
  float bounciness_ = 0.0f;
  ColliderRecord* record_ = nullptr;
};

}  // namespace Engine
