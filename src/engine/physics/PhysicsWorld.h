#pragma once
// The 2D physics of one scene, over Box2D: bodies, colliders, queries and contact reports.
// Queries see the world as of the last step or SyncTransforms(); transforms moved by hand since then are taken
// up at the next step (or SyncTransforms()).
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Layers.h"
#include "engine/physics/RayBatch.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace Engine {

class Scene;
class Collider2D;

class PhysicsWorld {
 public:
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();
  /// How far an unlimited cast reaches, world units.
  static constexpr float kMaxCastDistance = 10000.0f;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// World units per second squared; (0, -9.81) by default.
  Vec2 gravity() const;
  void SetGravity(Vec2 gravity);
  /// Whether queries see trigger colliders; true by default.
  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);
  Layers& layers();
  const Layers& layers() const;

  /// Whether colliders on layers `a` and `b` meet: contacts and trigger reports, not queries. Every pair of
  /// layers meets by default. A pair that stops meeting while touching ends as if it had parted.
  bool GetIgnoreLayerCollision(int a, int b) const;
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  /// Whether two given colliders meet, whatever their layers say; kept while both exist, in or out of the world.
  bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b) const;
  void IgnoreCollision(const Collider2D& a, const Collider2D& b, bool ignore = true);

  /// Advances the world by one fixed step, moves the transforms of moving bodies, then dispatches the trigger
  /// and collision reports of that step.
  void Step(float dt);
  /// Takes up transforms moved by hand (teleporting bodies, moving static colliders, rebuilding rescaled shapes).
  void SyncTransforms();

  /// The nearest collider along the ray; a collider containing the origin is hit at distance 0.
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kUnlimited,
                       LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
  /// Every collider along the ray, once each, nearest first.
  std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = kUnlimited,
                                       LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
  /// The colliders near the box between two corners, gathered once for many rays cast within it (RayBatch).
  RayBatch RaysWithin(Vec2 corner, Vec2 otherCorner, LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
  /// The first collider a circle of `radius` meets moving from `origin`; one it starts in is hit at distance 0.
  RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance = kUnlimited,
                          LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
  /// Every collider touching the circle, once each, in the physics engine's order.
  std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                            LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
  /// Every collider touching the box of `size` centred at `center`, turned by `angleDegrees`.
  std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees,
                                         LayerMask mask = LayerMask::DefaultRaycastLayers()) const;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  friend class RayBatch;
  struct Impl;

  /// A cast's length: no more than kMaxCastDistance, 0 for none.
  static float ClampedLength(float distance);

  // Called by the components as they enter, change and leave the world.
  void AddCollider(Collider2D& collider);
  void RemoveCollider(Collider2D& collider);
  void ForgetCollider(const Collider2D& collider);
  void RebuildCollider(Collider2D& collider);
  Rigidbody2D* OwnerOf(const Collider2D& collider) const;
  void AddBody(Rigidbody2D& body);
  void RemoveBody(Rigidbody2D& body);
  void ApplyBodySettings(Rigidbody2D& body);
  Vec2 VelocityOf(const Rigidbody2D& body) const;
  void SetVelocityOf(Rigidbody2D& body, Vec2 velocity);
  float AngularVelocityOf(const Rigidbody2D& body) const;
  void SetAngularVelocityOf(Rigidbody2D& body, float degreesPerSecond);
  Vec2 PositionOf(const Rigidbody2D& body) const;
  void TeleportBody(Rigidbody2D& body);
  bool IsAwake(const Rigidbody2D& body) const;
  void ApplyForce(Rigidbody2D& body, Vec2 force, ForceMode2D mode);

  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
