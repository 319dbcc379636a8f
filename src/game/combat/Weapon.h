#pragma once
// The gun a combatant holds, created under its weapon holder. On the controlling peer it decides when its holder
// fires and sends "Shoot"; on every peer Shoot() spends a round, plays the shot, launches the projectiles from
// the pool in an even fan and kicks the weapon back.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Orvane {

class GameManager;
class PlayerController;

/// What a weapon template sets.
struct WeaponSettings {
  /// Damage of one hit (the centre of a blast); read through the weapon id, never from the held copy.
  int damage = 0;
  /// Rounds the weapon holds when it is created.
  int ammo = 0;
  /// Shots per second.
  float rateOfFire = 0.0f;
  int numberOfProjectilesPerShot = 1;
  float projectileSpeed = 36.0f;
  /// Change of speed per second along the direction of fire, -100 to 100.
  float projectileAcceleration = 0.0f;
  /// Half-width, in degrees, of the fan the projectiles of one shot leave in.
  float spread = 0.0f;
  bool destroyProjectileWhenOwnerDies = false;
  /// How far the holder sees with this weapon (the bot brain, the match camera).
  float sightRange = 3.0f;
  /// How far the weapon jumps back along its own axis on a shot.
  float kickbackAmount = 0.1f;
  /// Seconds a projectile lives; 0 or less: until it hits something or leaves the map.
  float projectileLifetime = 0.0f;
  /// Sound names: one shot sound per shot (never empty), one dry click per empty pull.
  std::vector<std::string> shoot;
  std::vector<std::string> dry;
  std::string hudIcon;
  /// Pool of the projectiles.
  std::string projectile;
};

class Weapon : public Engine::Component, public WeaponSettings {
 public:
  // --- Parts of the weapon object ----------------------------------------------------------------------------
  /// The muzzle: where projectiles and the flash appear.
  Engine::Transform* shootPoint = nullptr;
  /// The weapon's drawing.
  Engine::Object* graphic = nullptr;

  // --- State -----------------------------------------------------------------------------------------------
  /// Set by the holder when it creates the weapon.
  PlayerController* owner = nullptr;
  GameManager* gm = nullptr;
  /// Rounds left.
  int curAmmo = 0;
  /// Fire-rate gauge: a shot needs it at 1 or more. Not capped.
  float curFR = 1.0f;
  /// The empty click already sounded for this pull of the trigger.
  bool doneDrySound = false;

  /// The angle in degrees, from the weapon's own axis, at which projectile i of n leaves a fan of half-width
  /// `spread`: the fan is even and one projectile flies straight.
  static float FanAngle(int i, int n, float spread);

  void Awake() override;
  void Update() override;
  /// One shot on this peer: every peer runs it when "Shoot" arrives, after the holder was placed and aimed.
  void Shoot();
};

}  // namespace Orvane
