#include "game/combat/WeaponCatalog.h"

#include <algorithm>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateRegistry.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/TextRenderer.h"
#include "game/combat/GrenadeFlightSync.h"
#include "game/combat/MeleeSwing.h"
#include "game/combat/WeaponLook.h"
#include "game/session/DataPaths.h"

namespace Orvane {

namespace {

using JsonData::Json;
using JsonData::ReadOptional;
using JsonData::ReadVec2Field;

// The highest designer value of a projectile's acceleration, either way.
constexpr float kMaxAcceleration = 100.0f;

// Always returns false, so a reader can refuse an entry and report it in one `return`. Context
// "weapons 0 (Rifle)" with the reason "needs a name" gives "weapons 0 (Rifle): needs a name".
bool Fail(std::string& error, const std::string& context, const std::string& why) {
  error = context + ": " + why;
  return false;
}

// Reads the name and hands the rest of the entry to `read`; an entry without a name is refused.
template <class Definition>
bool ReadSection(const Json& root, const char* section, std::vector<Definition>& out, std::string& error,
                 bool (*read)(const Json&, Definition&, std::string&, const std::string&)) {
  // Until its name is known, only the index identifies an entry: a nameless third weapon is
  // reported as "weapons 2". Once the name is read, the context passed on grows to "weapons 2
  // (Rifle)".
  return JsonData::ReadEach(root, section, error, [&](const Json& entry, size_t i) {
    const std::string context = std::string(section) + " " + std::to_string(i);
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        entry["name"].get<std::string>().empty()) {
      return Fail(error, context, "needs a \"name\"");
    }
    Definition definition;
    definition.name = entry["name"].get<std::string>();
    if (!read(entry, definition, error, context + " (" + definition.name + ")")) return false;
    // Reached only after `read` accepted the entry, so the list never holds a half-read
    // definition.
    out.push_back(std::move(definition));
    return true;
  });
}

bool ReadWeapon(const Json& j, WeaponDefinition& w, std::string& error, const std::string& at) {
  if (!ReadOptional(j, "damage", w.damage, error, at) || !ReadOptional(j, "ammo", w.ammo, error, at) ||
      !ReadOptional(j, "rateOfFire", w.rateOfFire, error, at) ||
      !ReadOptional(j, "numberOfProjectilesPerShot", w.numberOfProjectilesPerShot, error, at) ||
      !ReadOptional(j, "projectileSpeed", w.projectileSpeed, error, at) ||
      !ReadOptional(j, "projectileAcceleration", w.projectileAcceleration, error, at) ||
      !ReadOptional(j, "spread", w.spread, error, at) ||
      !ReadOptional(j, "destroyProjectileWhenOwnerDies", w.destroyProjectileWhenOwnerDies, error, at) ||
      !ReadOptional(j, "sightRange", w.sightRange, error, at) ||
      !ReadOptional(j, "kickbackAmount", w.kickbackAmount, error, at) ||
      !ReadOptional(j, "projectileLifetime", w.projectileLifetime, error, at) ||
      !ReadOptional(j, "shoot", w.shoot, error, at) || !ReadOptional(j, "dry", w.dry, error, at) ||
      !ReadOptional(j, "hudIcon", w.hudIcon, error, at) || !ReadVec2Field(j, "shootPoint", w.shootPoint, error, at) ||
      !ReadOptional(j, "projectile", w.projectile, error, at) ||
      !LookNode::ReadAll(j, "graphic", w.graphic, error, at) ||
      !LookNode::ReadAll(j, "muzzleFlash", w.muzzleFlash, error, at) ||
      !LookNode::ReadAll(j, "dryPuff", w.dryPuff, error, at)) {
    return false;
  }
  if (w.shoot.empty()) return Fail(error, at, "\"shoot\" needs at least one sound");
  if (w.numberOfProjectilesPerShot < 1) return Fail(error, at, "\"numberOfProjectilesPerShot\" must be at least 1");
  if (w.ammo < 0 || w.rateOfFire < 0.0f) return Fail(error, at, "\"ammo\" and \"rateOfFire\" must not be negative");
  if (w.projectileAcceleration < -kMaxAcceleration || w.projectileAcceleration > kMaxAcceleration) {
    return Fail(error, at, "\"projectileAcceleration\" must lie in -100..100");
  }
  if (w.projectile.empty()) return Fail(error, at, "needs a \"projectile\"");
  return true;
}

bool ReadProjectile(const Json& j, ProjectileDefinition& p, std::string& error, const std::string& at) {
  return ReadOptional(j, "hitRadius", p.hitRadius, error, at) &&
         ReadOptional(j, "alwaysFaceMoveDirection", p.alwaysFaceMoveDirection, error, at) &&
         ReadOptional(j, "keepVelocityAboveZero", p.keepVelocityAboveZero, error, at) &&
         ReadOptional(j, "explosionRadius", p.explosionRadius, error, at) &&
         ReadOptional(j, "destroyDelay", p.destroyDelay, error, at) &&
         ReadOptional(j, "bodyHitVFX", p.bodyHitVFX, error, at) &&
         ReadOptional(j, "explosionVFX", p.explosionVFX, error, at) &&
         ReadOptional(j, "obstacleHitVFX", p.obstacleHitVFX, error, at) &&
         ReadOptional(j, "shieldHitVFX", p.shieldHitVFX, error, at) &&
         LookNode::ReadAll(j, "graphic", p.graphic, error, at) && LookNode::ReadAll(j, "trail", p.trail, error, at);
}

// An effect, written in this file's form of its own, read as a look: its life from four fields (growing steadily),
// its sound and its children (its "graphic").
bool ReadEffect(const Json& j, LookNode& e, std::string& error, const std::string& at) {
  EffectLifeSettings& life = e.life.emplace(EffectLifeSettings{.duration = 0.3f, .easeOut = false});
  bool destroyWhenDone = false;
  if (!ReadOptional(j, "lifetime", life.duration, error, at) ||
      !ReadOptional(j, "destroyWhenDone", destroyWhenDone, error, at) ||
      !ReadOptional(j, "grow", life.scaleTo, error, at) || !ReadOptional(j, "fade", life.fade, error, at) ||
      !ReadOptional(j, "sound", e.sound, error, at) || !LookNode::ReadAll(j, "graphic", e.children, error, at)) {
    return false;
  }
  if (destroyWhenDone) life.end = EffectLifeSettings::End::Destroy;
  return true;
}

bool ReadGrenade(const Json& j, GrenadeDefinition& g, std::string& error, const std::string& at) {
  if (!ReadOptional(j, "damage", g.damage, error, at) || !ReadOptional(j, "radius", g.radius, error, at) ||
      !ReadOptional(j, "delay", g.delay, error, at) || !ReadOptional(j, "impactSound", g.impactSound, error, at) ||
      !ReadOptional(j, "explosionEffect", g.explosionEffect, error, at) ||
      !ReadOptional(j, "mass", g.mass, error, at) || !ReadOptional(j, "colliderRadius", g.colliderRadius, error, at) ||
      !ReadOptional(j, "bounciness", g.bounciness, error, at) ||
      !ReadOptional(j, "friction", g.friction, error, at) ||
      !LookNode::ReadAll(j, "graphic", g.graphic, error, at)) {
    return false;
  }
  if (!(g.radius > 0.0f) || !(g.mass > 0.0f) || !(g.colliderRadius > 0.0f) || g.delay < 0.0f) {
    return Fail(error, at, "\"radius\", \"mass\" and \"colliderRadius\" must be above 0 and \"delay\" not negative");
  }
  return true;
}

bool ReadMelee(const Json& j, MeleeDefinition& m, std::string& error, const std::string& at) {
  return ReadOptional(j, "damage", m.damage, error, at) && ReadOptional(j, "attackSpeed", m.attackSpeed, error, at) &&
         ReadVec2Field(j, "attackRange", m.attackRange, error, at) &&
         ReadOptional(j, "attackRangeYOffset", m.attackRangeYOffset, error, at) &&
         ReadOptional(j, "attackSFX", m.attackSFX, error, at) && ReadOptional(j, "hitSFX", m.hitSFX, error, at) &&
         ReadVec2Field(j, "position", m.position, error, at) &&
         ReadOptional(j, "animator", m.animator, error, at) && ReadOptional(j, "swingArc", m.swingArc, error, at) &&
         LookNode::ReadAll(j, "graphic", m.graphic, error, at);
}

// Stands apart from ReadSection because the popup is a single object, not a list, and may leave
// out its name: the definition brings its own default.
bool ReadDamagePopup(const Json& j, DamagePopupDefinition& d, std::string& error) {
  const std::string at = "damagePopup";
  if (!j.is_object()) return Fail(error, at, "is not an object");
  if (!ReadOptional(j, "name", d.name, error, at) || !ReadVec2Field(j, "randomPos", d.randomPos, error, at) ||
      !ReadOptional(j, "fontSize", d.fontSize, error, at) || !ReadOptional(j, "color", d.color, error, at) ||
      !ReadOptional(j, "seconds", d.seconds, error, at) || !ReadOptional(j, "rise", d.rise, error, at) ||
      !ReadOptional(j, "sortingOrder", d.sortingOrder, error, at)) {
    return false;
  }
  // The colour stays text in the definition. Parsing it here only proves that it can be parsed, so
  // that a typing error fails the load instead of showing up when the first popup is built.
  if (!Engine::Color::Parse(d.color)) return Fail(error, at, "\"" + d.color + "\" is not a colour");
  if (!(d.seconds > 0.0f)) return Fail(error, at, "\"seconds\" must be above 0");
  return true;
}

// Linear search, null when nothing matches. The pointer leads into the list itself, so it lasts
// only as long as the list is neither changed nor destroyed.
template <class Definition>
const Definition* FindIn(const std::vector<Definition>& list, const std::string& name) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const Definition& d) { return d.name == name; });
  return found == list.end() ? nullptr : &*found;
}

// Every name a definition refers to is defined; names are unique over all sections.
bool CheckReferences(const WeaponCatalog& c, std::string& error) {
  // One set serves all sections, because all definitions are registered as templates by bare name:
  // a grenade and a projectile both called "Frag" would claim the same template.
  std::set<std::string> names;
  const auto unique = [&](const std::string& name) {
    if (names.insert(name).second) return true;
    return Fail(error, "\"" + name + "\"", "is defined twice (every entry is a template of its own name)");
  };
  // An empty name means "no effect" and passes; any other name has to be found among the effects.
  const auto effect = [&](const std::string& name, const std::string& at, const char* field) {
    if (name.empty() || c.FindEffect(name)) return true;
    return Fail(error, at, std::string("\"") + field + "\" names no effect \"" + name + "\"");
  };
  for (const auto& w : c.weapons) {
    if (!unique(w.name)) return false;
    // Unlike an effect, the projectile has no "none" case: ReadWeapon already refused an empty
    // name, so this lookup must succeed.
    if (!c.FindProjectile(w.projectile)) return Fail(error, w.name, "names no projectile \"" + w.projectile + "\"");
  }
  for (const auto& p : c.projectiles) {
    if (!unique(p.name) || !effect(p.bodyHitVFX, p.name, "bodyHitVFX") ||
        !effect(p.explosionVFX, p.name, "explosionVFX") || !effect(p.obstacleHitVFX, p.name, "obstacleHitVFX") ||
        !effect(p.shieldHitVFX, p.name, "shieldHitVFX")) {
      return false;
    }
  }
  for (const auto& e : c.effects) {
    if (!unique(e.name)) return false;
  }
  for (const auto& g : c.grenades) {
    if (!unique(g.name) || !effect(g.explosionEffect, g.name, "explosionEffect")) return false;
  }
  for (const auto& m : c.melee) {
    if (!unique(m.name)) return false;
  }
  // The default name counts as well: an effect called "DamagePopup" clashes with a popup that was
  // given no name.
  if (c.damagePopup && !unique(c.damagePopup->name)) return false;
  // No definition refers to the muzzle flash by a field, so the checks above cannot notice that it
  // is absent. A catalog without weapons may do without it.
  if (!c.weapons.empty() && !c.FindEffect(WeaponCatalog::kMuzzleFlash)) {
    return Fail(error, "effects", std::string("every shot shows \"") + WeaponCatalog::kMuzzleFlash + "\": define it");
  }
  return true;
}

// --- Builders ------------------------------------------------------------------------------------------------

// Draws the look's nodes under `parent`.
void BuildLook(Engine::Object& parent, const std::vector<LookNode>& look) {
  for (const LookNode& node : look) node.Build(parent.scene(), &parent.transform());
}

Engine::Object& Child(Engine::Object& parent, const std::string& name, Engine::Vec2 at = Engine::Vec2(0.0f)) {
  // The child is made in the parent's own scene and placed relative to the parent, at z 0; without
  // `at` it sits on the parent's origin.
  Engine::Object& child = parent.scene().CreateObject(name, &parent.transform());
  child.transform().SetLocalPosition({at.x, at.y, 0.0f});
  return child;
}

void BuildWeapon(const WeaponDefinition& d, Engine::Object& root) {
  auto& weapon = root.AddComponent<Weapon>();
  static_cast<WeaponSettings&>(weapon) = d;
  weapon.graphic = &Child(root, "Graphic");
  BuildLook(*weapon.graphic, d.graphic);
  Engine::Object& muzzle = Child(root, "ShootPoint", d.shootPoint);
  weapon.shootPoint = &muzzle.transform();
  if (d.muzzleFlash.empty() && d.dryPuff.empty()) return;
  auto& look = root.AddComponent<WeaponLook>();
  look.weapon = &weapon;
  const auto hidden = [&](const char* name, const std::vector<LookNode>& nodes) -> Engine::Object* {
    if (nodes.empty()) return nullptr;
    Engine::Object& part = Child(muzzle, name);
    BuildLook(part, nodes);
    part.SetActive(false);
    return &part;
  };
  look.flash = hidden("MuzzleFlash", d.muzzleFlash);
  look.dryPuff = hidden("DryPuff", d.dryPuff);
}

void BuildProjectile(const ProjectileDefinition& d, Engine::Object& root) {
  auto& projectile = root.AddComponent<Projectile>();
  static_cast<ProjectileSettings&>(projectile) = d;
  projectile.spriteObj = &Child(root, "Sprite");
  BuildLook(*projectile.spriteObj, d.graphic);
  if (!d.trail.empty()) BuildLook(Child(root, "Trail"), d.trail);
}

void BuildGrenade(const GrenadeDefinition& d, Engine::Object& root) {
  // The body and collider come first: the grenade's set-up throws it.
  auto& body = root.AddComponent<Engine::Rigidbody2D>();
  body.SetMass(d.mass);
  body.SetFreezeRotation(true);
  body.SetCollisionDetection(Engine::CollisionDetectionMode2D::Continuous);
  auto& collider = root.AddComponent<Engine::CircleCollider2D>();
  collider.SetRadius(d.colliderRadius);
  collider.SetBounciness(d.bounciness);
  collider.SetFriction(d.friction);
  auto& grenade = root.AddComponent<GrenadeController>();
  static_cast<GrenadeSettings&>(grenade) = d;
  grenade.aus = &root.AddComponent<Engine::AudioSource>();
  grenade.rg = &body;
  grenade.collider = &collider;
  grenade.graphic = &Child(root, "Graphic");
  BuildLook(*grenade.graphic, d.graphic);
  auto& flight = root.AddComponent<GrenadeFlightSync>();
  flight.rg = &body;
  flight.collider = &collider;
  flight.stopAfter = d.delay;
}

void BuildMelee(const MeleeDefinition& d, Engine::Object& root) {
  root.transform().SetLocalPosition({d.position.x, d.position.y, 0.0f});
  auto& animator = root.AddComponent<Engine::Animator>();
  if (!d.animator.empty()) animator.controllerFile = DataPaths::Root() / d.animator;
  auto& melee = root.AddComponent<MeleeWeaponController>();
  static_cast<MeleeSettings&>(melee) = d;
  melee.aus = &root.AddComponent<Engine::AudioSource>();
  melee.animator = &animator;
  Engine::Object& blade = Child(root, "Blade");
  BuildLook(blade, d.graphic);
  blade.SetActive(false);
  melee.weaponGraphic = &blade;
  auto& swing = root.AddComponent<MeleeSwing>();
  swing.animator = &animator;
  swing.blade = &blade;
  swing.arc = d.swingArc;
}

void BuildDamagePopup(const DamagePopupDefinition& d, Engine::Object& root) {
  auto& text = root.AddComponent<Engine::TextRenderer>();
  text.fontSize = d.fontSize;
  text.bold = true;
  // Parse has already refused a colour that cannot be read, so white serves only a catalog that
  // was filled in some other way.
  text.color = Engine::Color::Parse(d.color).value_or(Engine::Color::White());
  text.sortingOrder = d.sortingOrder;
  auto& popup = root.AddComponent<DamagePopup>();
  static_cast<DamagePopupSettings&>(popup) = d;
  popup.damageText = &text;
}

template <class Definition>
void RegisterEach(const std::shared_ptr<const WeaponCatalog>& catalog, const std::vector<Definition>& list,
                  void (*build)(const Definition&, Engine::Object&), Engine::TemplateRegistry& templates) {
  // `entry` is a bare pointer into the catalog's own list. It stays valid because the closure also
  // holds `catalog`, which keeps that list alive, and `list` must therefore belong to that
  // catalog. Capturing the loop's reference alone would not keep anything alive.
  for (const Definition& definition : list) {
    const Definition* entry = &definition;
    templates.Register(definition.name, [catalog, entry, build](Engine::Object& root) { build(*entry, root); });
  }
}

}  // namespace

std::optional<WeaponCatalog> WeaponCatalog::Parse(const std::string& json, std::string& error) {
  const std::optional<Json> parsed = JsonData::ParseObject(json, error);
  if (!parsed) return std::nullopt;
  const Json& root = *parsed;
  WeaponCatalog c;
  const bool ok = ReadSection(root, "weapons", c.weapons, error, &ReadWeapon) &&
                  ReadSection(root, "projectiles", c.projectiles, error, &ReadProjectile) &&
                  ReadSection(root, "effects", c.effects, error, &ReadEffect) &&
                  ReadSection(root, "grenades", c.grenades, error, &ReadGrenade) &&
                  ReadSection(root, "melee", c.melee, error, &ReadMelee);
  if (!ok || !LookNode::ReadAll(root, "dryPuff", c.dryPuff, error, "")) return std::nullopt;
  for (WeaponDefinition& w : c.weapons) {
    if (w.dryPuff.empty()) w.dryPuff = c.dryPuff;
  }
  if (root.contains("damagePopup")) {
    c.damagePopup.emplace();
    if (!ReadDamagePopup(root["damagePopup"], *c.damagePopup, error)) return std::nullopt;
  }
  if (!CheckReferences(c, error)) return std::nullopt;
  return c;
}

std::optional<WeaponCatalog> WeaponCatalog::Load(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &WeaponCatalog::Parse);
}

std::filesystem::path WeaponCatalog::DefaultFile() { return DataPaths::Root() / "weapons.json"; }

const WeaponDefinition* WeaponCatalog::FindWeapon(const std::string& name) const { return FindIn(weapons, name); }
const ProjectileDefinition* WeaponCatalog::FindProjectile(const std::string& name) const {
  return FindIn(projectiles, name);
}
const LookNode* WeaponCatalog::FindEffect(const std::string& name) const { return FindIn(effects, name); }
const MeleeDefinition* WeaponCatalog::FindMelee(const std::string& name) const { return FindIn(melee, name); }

// Two passes put all projectiles ahead of all effects. If weapons A and B fire P1 and P2, P1 shows
// E1, and P2 shows E1 and E2, the result is P1, P2, E1, E2. Empty and repeated names are skipped.
// The muzzle flash and grenade explosions appear only if a projectile also names them.
std::vector<std::string> WeaponCatalog::PoolNames() const {
  std::vector<std::string> names;
  const auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& w : weapons) add(w.projectile);
  for (const auto& w : weapons) {
    const ProjectileDefinition* p = FindProjectile(w.projectile);
    if (!p) continue;
    for (const std::string* effect : {&p->bodyHitVFX, &p->explosionVFX, &p->obstacleHitVFX, &p->shieldHitVFX}) {
      add(*effect);
    }
  }
  return names;
}

void WeaponCatalog::RegisterTemplates(const std::shared_ptr<const WeaponCatalog>& catalog,
                                      Engine::TemplateRegistry& templates) {
  RegisterEach(catalog, catalog->weapons, &BuildWeapon, templates);
  RegisterEach(catalog, catalog->projectiles, &BuildProjectile, templates);
  RegisterEach(catalog, catalog->grenades, &BuildGrenade, templates);
  RegisterEach(catalog, catalog->melee, &BuildMelee, templates);
  if (catalog->damagePopup) {
    templates.Register(catalog->damagePopup->name,
                       [catalog](Engine::Object& root) { BuildDamagePopup(*catalog->damagePopup, root); });
  }
}

bool WeaponCatalog::BuildWeaponGraphic(const std::string& weapon, Engine::Object& parent) const {
  const WeaponDefinition* definition = FindWeapon(weapon);
  if (!definition) return false;
  BuildLook(parent, definition->graphic);
  return true;
}

}  // namespace Orvane
