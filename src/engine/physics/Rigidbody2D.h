#pragma once
// A moving body. Dynamic: moved by gravity, forces and contacts, and its object's transform follows it after each
// step. Kinematic: moved only by its velocity and by its transform, never by forces, gravity or contacts.
// Moving the transform by hand teleports the body at the next step.
#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {

class PhysicsWorld;
struct BodyRecord;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D {
  Force,    ///< acts over the next step: dv = F / m * step
  Impulse,  ///< acts at once: dv = I / m
};
enum class CollisionDetectionMode2D {
  Discrete,    ///< swept against static colliders only
  Continuous,  ///< also swept against other moving bodies, for small fast bodies
};

class Rigidbody2D : public Component {
 public:
  static constexpr float kDefaultMass = 1.0f;

  RigidbodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }

  /// World units per second.
  Vec2 velocity() const;
  void SetVelocity(Vec2 velocity);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  /// Multiplies the world's gravity for this body.
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  /// Kilograms; the shapes stay as they are and their density follows. Values <= 0 are refused.
  float mass() const { return mass_; }
  void SetMass(float mass);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  CollisionDetectionMode2D collisionDetection() const { return collisionDetection_; }
  void SetCollisionDetection(CollisionDetectionMode2D mode);

  /// The body's world position; setting it moves the body and its object at once (a teleport).
  Vec2 position() const;
  void SetPosition(Vec2 position);
  /// False while the physics engine lets the body sleep (it came to rest); also false out of the world.
  bool IsAwake() const;
  /// Applies a force or impulse at the centre of mass of a dynamic body in the world; ignored otherwise.
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

 protected:
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 private:
  friend class PhysicsWorld;
  void SettingsChanged();

  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  float gravityScale_ = 1.0f;
  float mass_ = kDefaultMass;
  bool freezeRotation_ = false;
  CollisionDetectionMode2D collisionDetection_ = CollisionDetectionMode2D::Discrete;
  // Kept while out of the world, so a body re-entering resumes its motion.
  Vec2 velocity_{0.0f};
  float angularVelocity_ = 0.0f;
  BodyRecord* record_ = nullptr;
};

}  // namespace Engine
