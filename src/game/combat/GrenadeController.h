#pragma once
// A thrown grenade: a networked physics object created by the peer that controls the thrower, with the throw
// impulse and the thrower's name as creation data. Its owner throws it, sounds its bounces through
// "CollisionSound", and when the fuse ends sends "Explode"; every peer shows the blast, the owner alone damages
// every combatant in the radius and removes the grenade. (Its copies follow the owner's flight through the
// template's GrenadeFlightSync.)
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {
class AudioSource;
class Collider2D;
class Rigidbody2D;
}  // namespace Engine

namespace Orvane {

class NetworkView;

/// What a grenade template sets.
struct GrenadeSettings {
  /// Damage at the centre of the blast.
  int damage = 0;
  float radius = 0.0f;
  /// Fuse: seconds from the throw to the blast.
  float delay = 0.0f;
  std::string impactSound;
  /// Effect template copied at the blast.
  std::string explosionEffect;
};

class GrenadeController : public Engine::Component, public GrenadeSettings {
 public:
  Engine::AudioSource* aus = nullptr;
  /// The visible grenade; hidden at the blast.
  Engine::Object* graphic = nullptr;
  Engine::Rigidbody2D* rg = nullptr;
  Engine::Collider2D* collider = nullptr;

  /// Creation value 0: the throw impulse; none when missing, not finite or beyond any throw.
  std::optional<Engine::Vec2> throwImpulse() const;
  /// Creation value 1: the thrower's display name; empty when missing.
  std::string throwerName() const;
  /// Whether the blast has been shown on this peer.
  bool exploded() const { return exploded_; }

  void Awake() override;
  void Update() override;
  void OnCollisionEnter2D(const Engine::Collision2D& collision) override;

  /// Remote call "CollisionSound": the bounce sound, on every peer.
  void CollisionSound();
  /// The fuse's end, on the owner: sends "Explode" to all peers.
  void ExplodeCallFromOwner();
  /// Remote call "Explode": the blast on every peer; the owner then damages and removes the grenade.
  void Explode();

 private:
  NetworkView* view() const;
  bool IsMine() const;
  /// Schedules the fuse's end on this peer.
  void LightFuse(float seconds);

  bool fuseLit_ = false;
  bool exploded_ = false;
};

}  // namespace Orvane
