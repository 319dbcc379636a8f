#include "game/combat/Projectile.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit2D.h"
#include "game/combat/Blast.h"
#include "game/combat/PlayerController.h"
#include "game/combat/SoundEffects.h"
#include "game/fx/EffectLife.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/ObjectPooler.h"
#include "game/session/Tags.h"

namespace Orvane {

namespace {

const Engine::Quat kNoRotation(1, 0, 0, 0);

Engine::Vec2 Flat(const Engine::Vec3& v) { return {v.x, v.y}; }

// A hit on one of these tags neither ends the flight nor shows an effect.
bool FliesThrough(const Engine::Object& object) {
  return object.CompareTag(Tags::kPickup) || object.CompareTag(Tags::kSafeZone) || object.CompareTag(Tags::kDeadZone);
}

// The combatant a hit collider belongs to, when it is tagged as one.
PlayerController* CombatantHit(const Engine::RaycastHit2D& hit) {
  const Engine::Object& struck = hit.collider->object();
  return struck.CompareTag(Tags::kPlayer) ? struck.GetComponentInParent<PlayerController>() : nullptr;
}

}  // namespace

PlayerController* Projectile::owner() const {
  // The weak reference does not keep the shooter's object in existence, so callers must expect
  // null at any point of the flight.
  const auto shooter = ownerObject_.lock();
  return shooter && shooter->alive() ? shooter->GetComponent<PlayerController>() : nullptr;
}

void Projectile::Awake() { RefreshLastPos(); }

void Projectile::RefreshLastPos() { lastPos = Flat(transform().position()); }

void Projectile::Reset(float projSpeed, float acceleration, int xDirection, float projectileLifetime,
                       bool destroyWhenShooterDies, PlayerController& from, int idOfWeapon,
                       ObjectPooler* objectPooler) {
  speed = projSpeed;
  curAcceleration = acceleration;
  lifetime = projectileLifetime;
  xDir = xDirection;
  weaponId = idOfWeapon;
  // The sign carries the direction: a speed of 20 fired with xDirection -1 gives -20, which moves
  // against the object's right axis.
  curSpeed = static_cast<float>(xDirection) * projSpeed;
  pooler = objectPooler;
  ownerObject_ = from.object().weak_from_this();
  const auto* view = from.object().GetComponent<NetworkView>();
  ownerActor_ = view ? view->ownerActor() : 0;
  destroyWhenOwnerDies = destroyWhenShooterDies;

  ownerName = from.OwnName();
  thisIsMine = from.IsMine();

  destroyNow = false;
  curDestroyDelay = destroyDelay;
  shot = false;
  curLifetime = 0.0f;

  if (spriteObj) spriteObj->SetActive(true);
  transform().SetLocalScale({static_cast<float>(xDirection), 1.0f, 1.0f});
  // Without this the first sweep would stretch from where the pooled object ended its previous
  // flight to the new muzzle, and could hit anything between.
  RefreshLastPos();
}

Engine::Quat Projectile::FacingRotation() const {
  const Engine::Quat rotation = transform().rotation();
  // Inverting turns a tilt of 10 degrees into -10, which matches a drawing mirrored by its
  // negative x scale.
  return transform().localScale().x < 0.0f ? glm::inverse(rotation) : rotation;
}

Engine::Object* Projectile::SpawnEffect(const std::string& pool, Engine::Vec2 at, const Engine::Quat& rotation) {
  if (!pooler || pool.empty()) return nullptr;
  return pooler->Spawn(pool, {at.x, at.y, 0.0f}, rotation);
}

void Projectile::Update() {
  const float dt = app().time().deltaTime;
  // A finished projectile returns here before any movement or hit test. With a delay of 0 it is
  // hidden and deactivated in the same pass, one Update after the flight ended.
  if (destroyNow) {
    if (spriteObj) spriteObj->SetActive(false);
    if (curDestroyDelay > 0.0f) {
      curDestroyDelay -= dt;
    } else {
      object().SetActive(false);
    }
    return;
  }
  if (destroyWhenOwnerDies) {
    const PlayerController* shooter = owner();
    if (!shooter || shooter->isDead) {
      destroyNow = true;
      return;
    }
  }

  // Acceleration counts along the flight whichever way it goes: with xDir -1, acceleration 10 and
  // a step of 0.1 s, -20 becomes -21. A negative acceleration brakes in both directions.
  curSpeed += curAcceleration * static_cast<float>(xDir) * dt;
  // The product is the speed along the original direction, so below zero means the projectile has
  // started to fly back.
  if (keepVelocityAboveZero && curSpeed * static_cast<float>(xDir) < 0.0f) curSpeed = 0.0f;
  transform().SetPosition(transform().position() + transform().right() * (curSpeed * dt));
  if (alwaysFaceMoveDirection) {
    // With xDir -1 and curSpeed 5 the product is -5, so facing becomes 1. At a standstill it keeps
    // the original direction.
    const int facing = curSpeed * static_cast<float>(xDir) >= 0.0f ? xDir : -xDir;
    transform().SetLocalScale({static_cast<float>(facing), 1.0f, 1.0f});
  }

  // A lifetime of 0 or less never runs out; such a flight ends by a hit, the map's edge or its
  // shooter's death.
  if (lifetime > 0.0f) {
    if (curLifetime < lifetime) {
      curLifetime += dt;
    } else {
      // Old age: the obstacle effect, without its sound.
      if (Engine::Object* effect = SpawnEffect(obstacleHitVFX, Flat(transform().position()), FacingRotation())) {
        effect->transform().SetLocalScale({transform().localScale().x, 1.0f, 1.0f});
      }
      lifetime = 0.0f;
      curLifetime = 0.0f;
      destroyNow = true;
    }
  }

  // This also runs in the frame where old age ended the flight, but destroyNow then makes it
  // return before any effect or damage. lastPos may only be refreshed afterwards, or the swept
  // path would have no length.
  CheckHit();
  RefreshLastPos();
  OutOfBounds();
}

void Projectile::OutOfBounds() {
  const GameManager* gm = GameManager::instance();
  if (!gm || gm->chosenMap < 0 || static_cast<size_t>(gm->chosenMap) >= gm->maps.size()) return;
  const GameMap* map = gm->maps[static_cast<size_t>(gm->chosenMap)];
  if (!map) return;
  const Engine::Vec2 at = Flat(transform().position());
  // The bounds are half extents around boundOffset: with bounds.x 50 and boundOffset.x 10, the
  // flight ends beyond 60 or below -40.
  if (at.x > map->bounds.x + map->boundOffset.x || at.x < map->boundOffset.x - map->bounds.x ||
      at.y > map->bounds.y + map->boundOffset.y || at.y < map->boundOffset.y - map->bounds.y) {
    destroyNow = true;
  }
}

void Projectile::CheckHit() {
  const Engine::Vec2 now = Flat(transform().position());
  const Engine::Vec2 path = now - lastPos;
  const float distance = glm::length(path);
  // A projectile that did not move only sees what it sits in.
  const Engine::Vec2 direction = distance > 0.0f ? path / distance : Engine::Vec2(1.0f, 0.0f);
  const Engine::PhysicsWorld& world = scene().physics();
  const Engine::RaycastHit2D hit = hitRadius > 0.0f ? world.CircleCast(lastPos, hitRadius, direction, distance)
                                                    : world.Raycast(lastPos, direction, distance);
  if (!shot) {
    if (!hit) return;
    // Still sweeping out of its shooter's body: the shooter neither stops nor arms it.
    const PlayerController* struck = CombatantHit(hit);
    if (struck && struck->OwnName() == ownerName) return;
    shot = true;
  }
  if (!hit || destroyNow) return;
  if (FliesThrough(hit.collider->object())) return;

  if (explosionRadius > 0.0f) {
    if (thisIsMine) Explode();
    Engine::Object* blast = SpawnEffect(explosionVFX, hit.point, kNoRotation);
    if (auto* effect = blast ? blast->GetComponent<EffectLife>() : nullptr) {
      effect->PlaySound();
      SoundEffects::Tell(CombatSound::Blast, effect->sound(), Engine::Vec3(hit.point, 0.0f));
    }
    destroyNow = true;
    return;
  }
  PlayerController* combatant = CombatantHit(hit);
  if (!combatant) {
    ObstacleHit(hit);
    return;
  }
  if (combatant->OwnName() == ownerName) return;
  if (combatant->invulnerable()) {
    SpawnEffect(shieldHitVFX, hit.point, kNoRotation);
    destroyNow = true;
    return;
  }
  if (thisIsMine) {
    if (NetworkView* view = combatant->object().GetComponent<NetworkView>()) {
      view->RPC(MatchProtocol::kHurt, Net::RpcTarget::All, {ownerName, int32_t{weaponId}, true});
    }
  }
  SpawnEffect(bodyHitVFX, hit.point, kNoRotation);
  destroyNow = true;
}

void Projectile::ObstacleHit(const Engine::RaycastHit2D& hit) {
  if (Engine::Object* effect = SpawnEffect(obstacleHitVFX, hit.point, FacingRotation())) {
    if (auto* life = effect->GetComponent<EffectLife>()) {
      life->PlaySound();
      SoundEffects::Tell(CombatSound::Impact, life->sound(), Engine::Vec3(hit.point, 0.0f));
    }
    effect->transform().SetLocalScale({transform().localScale().x, 1.0f, 1.0f});
  }
  destroyNow = true;
}

void Projectile::Explode() {
  const GameManager* gm = GameManager::instance();
  if (!gm) return;
  // Damage follows the weapon id; every combatant wears every character, so any of them can look it up.
  const PlayerController* shooter = owner();
  const PlayerController* lookup =
      shooter ? shooter : (gm->playerControllers.empty() ? nullptr : gm->playerControllers.front());
  const std::optional<int> damage = lookup ? lookup->WeaponDamage(weaponId) : std::nullopt;
  if (!damage) return;
  const auto* shooterView = shooter ? shooter->object().GetComponent<NetworkView>() : nullptr;
  const int32_t spared = shooterView ? shooterView->ownerActor() : ownerActor_;
  for (const Blast::Hit& blast : Blast::Hits(scene().physics(), Flat(transform().position()), explosionRadius,
                                             *damage, spared, gm->allowHurtingSelf)) {
    if (NetworkView* view = blast.combatant->object().GetComponent<NetworkView>()) {
      view->RPC(MatchProtocol::kHurt, Net::RpcTarget::AllBuffered, {ownerName, int32_t{blast.damage}, false});
    }
  }
}

}  // namespace Orvane
