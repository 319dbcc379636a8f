/*
 * Passes a collider's enabling, disabling and property changes on to its scene's physics world.
 * Setters store the value first and then call ShapeChanged, which rebuilds only while a record
 * exists; values set earlier are picked up when OnEnable adds the collider.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace Engine {

void Collider2D::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider2D::SetOffset(Vec2 offset) {
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::SetFriction(float friction) {
  friction_ = friction;
  ShapeChanged();
}

void Collider2D::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  ShapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (record_) return scene().physics().OwnerOf(*this);
  return object().GetComponentInParent<Rigidbody2D>();
}

void Collider2D::ShapeChanged() {
  if (record_) scene().physics().RebuildCollider(*this);
}

void Collider2D::OnEnable() { scene().physics().AddCollider(*this); }
void Collider2D::OnDisable() { scene().physics().RemoveCollider(*this); }
void Collider2D::OnDestroy() {
  // Does nothing if OnDisable already removed it. Ignored pairs are dropped only on destruction,
  // so they survive disabling.
  scene().physics().RemoveCollider(*this);
  scene().physics().ForgetCollider(*this);
}

}  // namespace Engine
