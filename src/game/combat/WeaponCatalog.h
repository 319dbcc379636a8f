#pragma once
// The fight's content (data/weapons.json): the guns, their projectiles, the effects shots and blasts show, the
// grenades, the melee weapons and the damage popup. Each entry is an object template of the same name; the
// catalog registers the builders (but the effects', which EffectCatalog builds with every other file's) and keeps
// the definitions, so that damage is always read from the definition a weapon id names, never from the weapon that
// fired.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "game/combat/GrenadeController.h"
#include "game/combat/MeleeWeaponController.h"
#include "game/combat/Projectile.h"
#include "game/combat/Weapon.h"
#include "game/fx/LookNode.h"
#include "game/ui/DamagePopup.h"

namespace Engine {
class Object;
class TemplateRegistry;
}  // namespace Engine

namespace Orvane {

struct WeaponDefinition : WeaponSettings {
  std::string name;
  /// The muzzle, in the weapon's own space (the weapon sits at the holder's origin and points along +x).
  Engine::Vec2 shootPoint{0.5f, 0.0f};
  std::vector<LookNode> graphic;
  /// Drawn at the muzzle (pointing along the barrel) for a moment after each shot, and on each dry pull.
  std::vector<LookNode> muzzleFlash;
  std::vector<LookNode> dryPuff;
};

struct ProjectileDefinition : ProjectileSettings {
  std::string name;
  /// Hidden as soon as the projectile is finished.
  std::vector<LookNode> graphic;
  /// Streaks and smoke left behind, which stay through the projectile's `destroyDelay` and fade out there.
  std::vector<LookNode> trail;
};

struct GrenadeDefinition : GrenadeSettings {
  std::string name;
  float mass = 1.0f;
  float colliderRadius = 0.15f;
  float bounciness = 0.4f;
  float friction = 0.4f;
  std::vector<LookNode> graphic;
};

struct MeleeDefinition : MeleeSettings {
  std::string name;
  /// The melee object's place in the combatant.
  Engine::Vec2 position{0.0f};
  /// State machine of the swing (its state "MeleeAttack" shows the blade), relative to the data folder.
  std::string animator;
  /// The blade, shown while a swing plays; its pivot is the melee object.
  std::vector<LookNode> graphic;
  /// Degrees the blade turns through during a swing, from above the facing direction down past it.
  float swingArc = 120.0f;
};

struct DamagePopupDefinition : DamagePopupSettings {
  std::string name = "DamagePopup";
  float fontSize = 0.45f;
  std::string color = "white";
  int sortingOrder = 20;
};

class WeaponCatalog {
 public:
  /// The name of the muzzle-flash effect every shot copies.
  static constexpr const char* kMuzzleFlash = "BulletExplosionFireGun";

  std::vector<WeaponDefinition> weapons;
  std::vector<ProjectileDefinition> projectiles;
  /// The effects as looks: each one's life set by "lifetime", "grow" (its scale at the end, from 1; steadily),
  /// "fade" and "destroyWhenDone" (for an effect made as a copy; a pooled one deactivates, back to its pool), its
  /// sound by "sound" (played when its user asks: an obstacle hit, a blast) and its children by "graphic".
  std::vector<LookNode> effects;
  std::vector<GrenadeDefinition> grenades;
  std::vector<MeleeDefinition> melee;
  std::optional<DamagePopupDefinition> damagePopup;
  /// The puff at the muzzle on a dry pull, for every gun without one of its own.
  std::vector<LookNode> dryPuff;

  /// Parses the catalog; every name a definition refers to must be defined in it (projectiles, effects), and
  /// names are unique across all sections. On a fault returns nothing with `error` naming the entry and field.
  static std::optional<WeaponCatalog> Parse(const std::string& json, std::string& error);
  static std::optional<WeaponCatalog> Load(const std::filesystem::path& file, std::string& error);
  /// data/weapons.json.
  static std::filesystem::path DefaultFile();

  const WeaponDefinition* FindWeapon(const std::string& name) const;
  const ProjectileDefinition* FindProjectile(const std::string& name) const;
  const LookNode* FindEffect(const std::string& name) const;
  const MeleeDefinition* FindMelee(const std::string& name) const;
  /// Every name the content spawns from the object pool: the weapons' projectiles and the projectiles'
  /// effects, in order of first mention.
  std::vector<std::string> PoolNames() const;

  /// Registers one template per definition but the effects (EffectCatalog's), each building from `catalog` (kept
  /// alive by the builders).
  static void RegisterTemplates(const std::shared_ptr<const WeaponCatalog>& catalog,
                                Engine::TemplateRegistry& templates);
  /// Draws a weapon's graphic under `parent` (what a pickup shows of the weapon it offers); false for a name
  /// the catalog lacks.
  bool BuildWeaponGraphic(const std::string& weapon, Engine::Object& parent) const;
};

}  // namespace Orvane
