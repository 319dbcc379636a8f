/*
 * Keeps a body's settings and velocities in fields and passes changes on to the scene's
 * PhysicsWorld while record_ is set. Settings are pushed together through SettingsChanged(), while
 * velocity, force and teleport have calls of their own. Motion getters ask the world while there
 * is a record and otherwise fall back to the stored fields or the transform.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (bodyType_ == type) return;
  bodyType_ = type;
  SettingsChanged();
}

Vec2 Rigidbody2D::velocity() const { return record_ ? scene().physics().VelocityOf(*this) : velocity_; }

void Rigidbody2D::SetVelocity(Vec2 velocity) {
  velocity_ = velocity;
  if (record_) scene().physics().SetVelocityOf(*this, velocity);
}

float Rigidbody2D::angularVelocity() const {
  return record_ ? scene().physics().AngularVelocityOf(*this) : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (record_) scene().physics().SetAngularVelocityOf(*this, degreesPerSecond);
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  SettingsChanged();
}

void Rigidbody2D::SetMass(float mass) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(mass > 0.0f) || mass == mass_) return;
  mass_ = mass;
  SettingsChanged();
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  SettingsChanged();
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode) {
  collisionDetection_ = mode;
  SettingsChanged();
}

Vec2 Rigidbody2D::position() const {
  if (record_) return scene().physics().PositionOf(*this);
  const Vec3 p = transform().position();
  return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vec2 position) {
  const Vec3 old = transform().position();
  // Goes before TeleportBody(), which is passed no position. The old z is kept because physics
  // only knows x and y.
  transform().SetPosition({position.x, position.y, old.z});
  if (record_) scene().physics().TeleportBody(*this);
}

bool Rigidbody2D::IsAwake() const { return record_ && scene().physics().IsAwake(*this); }

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  // Without a record the force is dropped, not stored for later as a velocity is.
  if (record_) scene().physics().ApplyForce(*this, force, mode);
}

void Rigidbody2D::SettingsChanged() {
  if (record_) scene().physics().ApplyBodySettings(*this);
}

void Rigidbody2D::OnEnable() { scene().physics().AddBody(*this); }
void Rigidbody2D::OnDisable() { scene().physics().RemoveBody(*this); }
void Rigidbody2D::OnDestroy() { scene().physics().RemoveBody(*this); }

}  // namespace Engine
