// The fight's content: the shipped weapons play differently, every character's starting weapon and every map's
// spawnable weapon is defined, the match scene holds a pool for every name the content spawns from the pool,
// and faulty definitions are refused with the entry and the reason.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/combat/Projectile.h"
#include "game/combat/Weapon.h"
#include "game/combat/WeaponCatalog.h"
#include "game/match/MapData.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/DataPaths.h"
#include "game/session/GameApplication.h"
#include "game/session/ObjectPooler.h"
#include "game/session/PoolCatalog.h"

namespace Orvane {
namespace {

// A failed load is recorded as a test failure and an empty catalog is returned, so the caller
// reaches its own checks instead of dereferencing an empty optional.
WeaponCatalog Shipped() {
  std::string error;
  auto catalog = WeaponCatalog::Load(WeaponCatalog::DefaultFile(), error);
  EXPECT_TRUE(catalog) << error;
  return catalog.value_or(WeaponCatalog{});
}

// Each flag is gathered over all the weapons, so the test asks that every kind exists somewhere
// and not that a given gun has it. One weapon may satisfy several kinds. Only the pistol is
// recognised by name; the others are told by their numbers, so renaming or retuning a gun can drop
// a kind.
TEST(WeaponContent, HoldsTheKindsOfGunsThatPlayDifferently) {
  const WeaponCatalog catalog = Shipped();
  ASSERT_GE(catalog.weapons.size(), 6u);
  // The lookup is dereferenced unchecked. That rests on parsing, which refuses a weapon whose
  // projectile is not defined.
  const auto projectile = [&](const WeaponDefinition& w) { return *catalog.FindProjectile(w.projectile); };
  bool pistol = false, fastRifle = false, shotgun = false, launcher = false, heavy = false, accelerating = false;
  std::set<std::string> shotSounds;
  for (const WeaponDefinition& w : catalog.weapons) {
    // front() needs at least one sound, which parsing demands of every weapon.
    shotSounds.insert(w.shoot.front());
    pistol |= w.name == "Pistol";
    fastRifle |= w.rateOfFire >= 8.0f && w.numberOfProjectilesPerShot == 1;
    shotgun |= w.numberOfProjectilesPerShot > 1 && w.spread > 0.0f;
    // Explosion and hit radius belong to the projectile's definition, not the weapon's, hence the
    // lookup.
    launcher |= projectile(w).explosionRadius > 0.0f;
    heavy |= w.rateOfFire < 1.0f && projectile(w).hitRadius >= 0.25f;
    accelerating |= w.projectileAcceleration > 0.0f;
  }
  EXPECT_TRUE(pistol && fastRifle && shotgun && launcher && heavy && accelerating);
  // A set drops duplicates, so two guns with the same first sound leave it smaller than the weapon
  // list: 6 guns sharing one sound between two give 5 entries.
  EXPECT_EQ(shotSounds.size(), catalog.weapons.size()) << "each gun sounds its own";
  EXPECT_FALSE(catalog.grenades.empty());
  EXPECT_FALSE(catalog.melee.empty());
  EXPECT_TRUE(catalog.damagePopup);
}

TEST(WeaponContent, EveryStartingAndSpawnableWeaponIsDefined) {
  const WeaponCatalog catalog = Shipped();
  std::string error;
  const auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error);
  ASSERT_TRUE(characters) << error;
  for (const CharacterData& character : *characters) {
    EXPECT_TRUE(catalog.FindWeapon(character.startingWeapon))
        << character.displayName << ": " << character.startingWeapon;
  }
  for (const char* file : {"maps/foundry.json", "maps/skyline.json", "maps/canyon.json"}) {
    const auto map = MapData::Load(DataPaths::Root() / file, error);
    ASSERT_TRUE(map) << error;
    for (const std::string& weapon : map->spawnableWeapons) {
      EXPECT_TRUE(catalog.FindWeapon(weapon)) << file << ": " << weapon;
    }
  }
}

// Every pool the code and the content name exists in the match scene, pre-filled with its own template.
TEST(WeaponContent, TheMatchSceneHoldsAPoolForEveryNameTheFightSpawns) {
  // The content is registered first, because the match scene is then loaded by its name.
  GameApplication app;
  Engine::Application::Scope scope(app);
  GameContent::Register(app);
  ASSERT_TRUE(app.scenes().LoadSceneImmediately(GameContent::kMatchScene));
  const ObjectPooler* pooler = app.scene().FindObjectOfType<ObjectPooler>();
  ASSERT_NE(pooler, nullptr);
  // The catalog yields the names that the definitions refer to. The three added below are spawned
  // under fixed names, so the catalog is not relied on to list them.
  std::vector<std::string> needed = Shipped().PoolNames();
  for (const char* named : {"BodyHit", "LandDust", "DamagePopup"}) needed.emplace_back(named);
  for (const std::string& name : needed) {
    const auto pool = std::find_if(pooler->pools.begin(), pooler->pools.end(),
                                   [&](const Pool& p) { return p.poolName == name; });
    ASSERT_NE(pool, pooler->pools.end()) << name;
    // A pool that exists but starts empty would pass the lookup above, so the quantity and the
    // created objects are checked as well.
    EXPECT_GT(pool->startingQuantity, 0) << name;
    ASSERT_FALSE(pool->pooledObjects.empty()) << name;
    // The pool refers to its objects through a handle that has to be locked. The first object's
    // name must equal the template's, which shows that the pool was filled from the template it
    // names.
    EXPECT_EQ(pool->pooledObjects.front().lock()->name(), pool->objectTemplate);
  }
  // A projectile pool holds projectiles, a weapon is a weapon with its muzzle.
  for (const WeaponDefinition& w : Shipped().weapons) {
    // Weapons and projectiles are instantiated under the names in their definitions, so each
    // definition needs a template of the same name. The components are asserted before they are
    // used.
    Engine::Object* weapon = app.scene().Instantiate(w.name, Engine::Vec3(0.0f), {1, 0, 0, 0});
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->GetComponent<Weapon>(), nullptr);
    EXPECT_EQ(weapon->GetComponent<Weapon>()->shootPoint->localPosition().x, w.shootPoint.x);
    Engine::Object* projectile = app.scene().Instantiate(w.projectile, Engine::Vec3(0.0f), {1, 0, 0, 0});
    ASSERT_NE(projectile, nullptr);
    EXPECT_NE(projectile->GetComponent<Projectile>(), nullptr) << w.projectile;
  }
}

TEST(WeaponContent, FaultyDefinitionsAreRefusedWithTheEntryAndTheReason) {
  const std::string flash = R"("effects": [{"name": "BulletExplosionFireGun"}, {"name": "Spark"}])";
  const std::string bullet = R"("projectiles": [{"name": "Bullet", "obstacleHitVFX": "Spark"}])";
  const struct {
    std::string json;
    const char* reason;
  } cases[] = {
      {"[]", "expected an object"},
      {R"({"weapons": 4})", "\"weapons\" is not an array"},
      {R"({"weapons": [{"damage": 3}]})", "weapons 0: needs a \"name\""},
      {"{" + flash + ", " + bullet + R"(, "weapons": [{"name": "Gun", "projectile": "Bullet"}]})",
       "Gun): \"shoot\" needs at least one sound"},
      {"{" + flash + ", " + bullet +
           R"(, "weapons": [{"name": "Gun", "projectile": "Bullet", "shoot": ["s"], )"
           R"("numberOfProjectilesPerShot": 0}]})",
       "at least 1"},
      {"{" + flash + ", " + bullet +
           R"(, "weapons": [{"name": "Gun", "projectile": "Bullet", "shoot": ["s"], "projectileAcceleration": 150}]})",
       "-100..100"},
      {"{" + flash + ", " + bullet + R"(, "weapons": [{"name": "Gun", "projectile": "Laser", "shoot": ["s"]}]})",
       "Gun: names no projectile \"Laser\""},
      {"{" + flash + R"(, "projectiles": [{"name": "Bullet", "bodyHitVFX": "Blood"}]})",
       "Bullet: \"bodyHitVFX\" names no effect \"Blood\""},
      {"{" + bullet +
           R"(, "effects": [{"name": "Spark"}], "weapons": [{"name": "Gun", "projectile": "Bullet", "shoot": ["s"]}]})",
       "define it"},
      {"{" + flash + R"(, "grenades": [{"name": "Spark", "radius": 2}]})", "\"Spark\": is defined twice"},
      {R"({"grenades": [{"name": "G", "radius": 0}]})", "must be above 0"},
      {R"({"effects": [{"name": "E", "graphic": [{"shape": {}}]}]})", "E) graphic 0: needs a \"name\""},
      {R"({"effects": [{"name": "E", "graphic": [{"name": "Dot", "shape": {"color": "pinkish"}}]}]})",
       "(Dot) shape: \"color\" is not a colour"},
      {R"({"effects": [{"name": "E", "graphic": [{"name": "Dot", "shape": {"kind": "star"}}]}]})",
       "unknown shape kind \"star\""},
      {R"({"projectiles": [{"name": "P", "trail": [{"name": "Streak", "trail": {"seconds": 0}}]}]})",
       "(Streak) trail: the seconds must be positive"},
      {R"({"dryPuff": [{"name": "Puff", "particles": {"shape": "cloud"}}]})", "unknown particle shape \"cloud\""},
      {R"({"melee": [{"name": "M", "attackRange": [1]}]})", "\"attackRange\" must be two numbers"},
      {R"({"damagePopup": {"seconds": 0}})", "\"seconds\" must be above 0"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WeaponCatalog::Parse(c.json, error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << "\ngave: " << error;
  }
}

}  // namespace
}  // namespace Orvane
