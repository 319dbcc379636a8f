#pragma once
// A pooled projectile: flies along its right-hand axis with an optional acceleration, sweeps the path it covered
// each frame, and on a hit shows an effect from the pool and, on the shooter's peer only, reports damage with
// "Hurt" (or damages everything within its blast). Every peer flies its own copies from the same start and
// nothing corrects them. It returns to its pool by deactivating itself once finished.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

class ObjectPooler;

namespace Engine {
struct RaycastHit2D;
}

namespace Orvane {

class PlayerController;

/// What a projectile template sets.
struct ProjectileSettings {
  /// Radius of the swept circle; 0 or less sweeps a thin ray.
  float hitRadius = 0.0f;
  /// Mirror the drawing to the sign of the current velocity.
  bool alwaysFaceMoveDirection = false;
  /// Acceleration against the flight stops the projectile instead of turning it round.
  bool keepVelocityAboveZero = false;
  /// More than 0: explodes on any hit and damages every combatant within this radius.
  float explosionRadius = 0.0f;
  /// Seconds the finished projectile stays (its drawing hidden) before it returns to the pool.
  float destroyDelay = 0.0f;
  /// Effect pools: a combatant hit, the blast, anything else hit (or old age), an invulnerable combatant hit.
  std::string bodyHitVFX;
  std::string explosionVFX;
  std::string obstacleHitVFX;
  std::string shieldHitVFX;
};

class Projectile : public Engine::Component, public ProjectileSettings {
 public:
  /// Initial speed; Reset overwrites it.
  float speed = 0.0f;
  /// The visible part; hidden once finished, shown again by Reset.
  Engine::Object* spriteObj = nullptr;

  // --- State (set by Reset) --------------------------------------------------------------------------------
  float curAcceleration = 0.0f;
  float lifetime = 0.0f;
  ObjectPooler* pooler = nullptr;
  int weaponId = 0;
  /// Signed: positive moves along the right-hand axis.
  float curSpeed = 0.0f;
  /// Where the previous sweep ended.
  Engine::Vec2 lastPos{0.0f};
  /// Display name of the shooter's participant.
  std::string ownerName;
  /// The shooter is controlled by this peer: only then do hits become damage.
  bool thisIsMine = false;
  float curLifetime = 0.0f;
  float curDestroyDelay = 0.0f;
  /// Finished: invisible, no movement, no hits, counting down destroyDelay.
  bool destroyNow = false;
  /// The way the shooter faced: -1 or 1.
  int xDir = 1;
  /// Armed: it has hit something other than its shooter at least once.
  bool shot = false;
  /// Finish the flight once the shooter is dead or gone.
  bool destroyWhenOwnerDies = false;

  /// The shooter, or none once its object is gone.
  PlayerController* owner() const;

  /// Prepares a pooled projectile for a new flight.
  void Reset(float projSpeed, float acceleration, int xDirection, float projectileLifetime,
             bool destroyWhenOwnerDies, PlayerController& from, int idOfWeapon, ObjectPooler* objectPooler);
  void RefreshLastPos();

  void Awake() override;
  void Update() override;

 private:
  void CheckHit();
  void ObstacleHit(const Engine::RaycastHit2D& hit);
  void Explode();
  void OutOfBounds();
  /// An effect from the pool; none without a pool or name.
  Engine::Object* SpawnEffect(const std::string& pool, Engine::Vec2 at, const Engine::Quat& rotation);
  /// The projectile's rotation, turned round when its drawing is mirrored (effects face the way it flew).
  Engine::Quat FacingRotation() const;

  std::weak_ptr<Engine::Object> ownerObject_;
  /// The shooter's network owner when it fired, for the blast's self rule once the shooter is gone.
  int32_t ownerActor_ = 0;
};

}  // namespace Orvane
