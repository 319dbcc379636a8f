// The fight's looks close up: every gun, the blade and the grenade has a silhouette of its own; a shot flashes at the
// muzzle on every peer for a moment and an empty pull puffs there instead; a bullet leaves a streak and a rocket smoke
// behind it, not ahead; a blast flashes, burns and leaves smoke. With ORVANE_LOOK_DIR set, the sheets are saved as
// PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Projectile.h"
#include "game/combat/Weapon.h"
#include "game/combat/WeaponCatalog.h"
#include "game/combat/WeaponLook.h"
#include "game/fx/Trail.h"
#include "game/harness/ContactSheet.h"
#include "game/session/MatchProtocol.h"
#include "game/session/ObjectPooler.h"

namespace Orvane {
namespace {

using Engine::Color;
using Engine::Vec2;
using Testing::CombatFixture;
using Testing::ContactSheet;
using Testing::PositionOf;

WeaponCatalog Shipped() {
  std::string error;
  auto catalog = WeaponCatalog::Load(WeaponCatalog::DefaultFile(), error);
  EXPECT_TRUE(catalog) << error;
  return catalog.value_or(WeaponCatalog{});
}

Engine::Object* Child(Engine::Object& parent, const std::string& name) {
  Engine::Transform* found = parent.transform().Find(name);
  return found ? &found->object() : nullptr;
}

class WeaponLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start({"Ann", "Bo"}));
    f.Place(0, "Ann", {-12.0f, -7.0f});
    f.Place(1, "Bo", {15.0f, -1.5f});
    f.controls(0).input.aimPoint = Vec2(-2.0f, -7.0f);
    f.Step(30);
  }
  Engine::Scene& scene() { return f.peer(0).scene(); }
  void Shoot(ContactSheet& sheet, int cell, const Engine::Object& subject, Vec2 center) {
    f.On(0, [&] { sheet.Shoot(cell, scene(), subject, center); });
  }

  CombatFixture f{2};
};

TEST_F(WeaponLooks, EveryGunTheBladeAndTheGrenadeHaveASilhouetteOfTheirOwn) {
  const WeaponCatalog catalog = Shipped();
  ASSERT_EQ(catalog.weapons.size(), 8u);
  ASSERT_FALSE(catalog.melee.empty());
  ASSERT_FALSE(catalog.grenades.empty());
  ContactSheet sheet(5, 2, 160, 1.8f);
  std::vector<std::string> names;
  int cell = 0;
  f.On(0, [&] {
    // Each drawn on its own, far from the map, the guns pointing right as a holder facing right aims level.
    const auto place = [&](Engine::Object& object, Vec2 center) {
      sheet.Shoot(cell++, scene(), object, center);
      names.push_back(object.name());
    };
    for (const WeaponDefinition& w : catalog.weapons) {
      Engine::Object* gun = scene().Instantiate(w.name, {0.0f, 60.0f, 0.0f}, {1, 0, 0, 0});
      ASSERT_NE(gun, nullptr) << w.name;
      place(*gun, {0.65f, 60.05f});
    }
    Engine::Object* melee = scene().Instantiate(catalog.melee.front().name, {0.0f, 70.0f, 0.0f}, {1, 0, 0, 0});
    ASSERT_NE(melee, nullptr);
    Engine::Object* blade = Child(*melee, "Blade");
    ASSERT_NE(blade, nullptr);
    blade->SetActive(true);
    place(*melee, Vec2(melee->transform().position()) + Vec2(0.6f, 0.0f));
    Engine::Object& grenade = scene().CreateObject(catalog.grenades.front().name);
    grenade.transform().SetPosition({0.0f, 80.0f, 0.0f});
    for (const LookNode& node : catalog.grenades.front().graphic) node.Build(scene(), &grenade.transform());
    place(grenade, {0.0f, 80.0f});
  });
  ASSERT_EQ(cell, 10);
  EXPECT_TRUE(sheet.SaveIfAsked("orvane-weapons.png"));
  for (int a = 0; a < cell; ++a) {
    EXPECT_GT(sheet.Drawn(a), 400) << names[static_cast<size_t>(a)] << " is drawn";
    for (int b = a + 1; b < cell; ++b) {
      EXPECT_GT(sheet.Differing(a, b), 500)
          << names[static_cast<size_t>(a)] << " and " << names[static_cast<size_t>(b)];
    }
  }
}

TEST_F(WeaponLooks, AShotFlashesAtTheMuzzleOnEveryPeerAndAnEmptyPullPuffsThere) {
  for (size_t peer = 0; peer < 2; ++peer) {
    Weapon* weapon = f.WeaponOf(peer, "Ann");
    ASSERT_NE(weapon, nullptr);
    const WeaponLook* look = weapon->object().GetComponent<WeaponLook>();
    ASSERT_NE(look, nullptr);
    ASSERT_NE(look->flash, nullptr);
    EXPECT_FALSE(look->flash->activeSelf()) << "no flash before a shot";
  }
  Weapon& gun = *f.WeaponOf(0, "Ann");
  ContactSheet sheet(3, 1, 160, 1.2f);
  const auto muzzle = [&] { return Vec2(gun.shootPoint->position()); };
  Shoot(sheet, 0, gun.object(), muzzle());

  f.controls(0).input.shootingplayer = true;
  ASSERT_TRUE(f.StepUntil([&] { return f.CallsOf(1, "Ann", MatchProtocol::kShoot) == 1; }, 30));
  f.controls(0).input.shootingplayer = false;
  for (size_t peer = 0; peer < 2; ++peer) {
    EXPECT_TRUE(f.WeaponOf(peer, "Ann")->object().GetComponent<WeaponLook>()->flash->activeSelf()) << "peer " << peer;
  }
  Shoot(sheet, 1, gun.object(), muzzle());
  const int bright = sheet.Count(1, [](Color c) { return c.r > 230 && c.g > 180; }) -
                     sheet.Count(0, [](Color c) { return c.r > 230 && c.g > 180; });
  EXPECT_GT(bright, 150) << "fire at the muzzle";
  f.Step(12);
  for (size_t peer = 0; peer < 2; ++peer) {
    EXPECT_FALSE(f.WeaponOf(peer, "Ann")->object().GetComponent<WeaponLook>()->flash->activeSelf())
        << "gone a moment later, peer " << peer;
  }

  // Empty: the trigger clicks and the muzzle puffs; no shot goes out.
  const WeaponLook& look = *gun.object().GetComponent<WeaponLook>();
  ASSERT_NE(look.dryPuff, nullptr);
  const auto* puff = look.dryPuff->GetComponentInChildren<Engine::ParticleSystem>(true);
  ASSERT_NE(puff, nullptr);
  EXPECT_FALSE(look.dryPuff->activeSelf());
  gun.curAmmo = 0;
  const int shots = f.CallsOf(0, "Ann", MatchProtocol::kShoot);
  f.controls(0).input.shootingplayer = true;
  ASSERT_TRUE(f.StepUntil([&] { return gun.doneDrySound; }, 30));
  f.Step(2);
  EXPECT_TRUE(look.dryPuff->activeSelf());
  EXPECT_GT(puff->aliveCount(), 0);
  Shoot(sheet, 2, gun.object(), muzzle());
  EXPECT_GT(sheet.Differing(2, 0), 20) << "the puff shows at the muzzle";
  EXPECT_EQ(f.CallsOf(0, "Ann", MatchProtocol::kShoot), shots);
  EXPECT_FALSE(look.flash->activeSelf()) << "an empty pull does not flash";
  EXPECT_TRUE(sheet.SaveIfAsked("orvane-muzzle.png"));
}

// Pixels of a cell drawn left and right of its middle column.
std::pair<int, int> DrawnEitherSide(const ContactSheet& sheet, int cell, int cellPixels) {
  int left = 0;
  int right = 0;
  int i = 0;
  sheet.Count(cell, [&](Color c) {
    const int x = i++ % cellPixels;
    if (c != ContactSheet::kBackdrop) (x < cellPixels / 2 ? left : right) += 1;
    return false;
  });
  return {left, right};
}

TEST_F(WeaponLooks, ABulletLeavesAStreakAndARocketSmokeBehindThemNotAhead) {
  constexpr int kCell = 200;
  ContactSheet sheet(2, 1, kCell, 4.0f);
  const Vec2 clearAir{-20.0f, 6.0f};
  Projectile* bullet = f.Launch(0, "Ann", "Bullet", clearAir, 0.0f, 36.0f);
  ASSERT_NE(bullet, nullptr);
  f.Step(3);
  const Trail* streak = bullet->object().GetComponentInChildren<Trail>();
  ASSERT_NE(streak, nullptr);
  EXPECT_GE(streak->pointCount(), 2);
  // Centred just ahead of the bullet's tip: what is drawn lies behind it.
  Shoot(sheet, 0, bullet->object(), Vec2(bullet->transform().position()) + Vec2(0.1f, 0.0f));
  const auto [bulletBehind, bulletAhead] = DrawnEitherSide(sheet, 0, kCell);
  EXPECT_GT(bulletBehind, 10 * std::max(1, bulletAhead)) << bulletBehind << " behind, " << bulletAhead << " ahead";

  Projectile* rocket = f.Launch(0, "Ann", "Rocket", clearAir + Vec2(0.0f, 3.0f), 0.0f, 18.0f);
  ASSERT_NE(rocket, nullptr);
  f.Step(10);
  const auto* smoke = rocket->object().GetComponentInChildren<Engine::ParticleSystem>();
  ASSERT_NE(smoke, nullptr);
  EXPECT_GT(smoke->aliveCount(), 5);
  Shoot(sheet, 1, rocket->object(), Vec2(rocket->transform().position()) + Vec2(0.5f, 0.0f));
  const auto [rocketBehind, rocketAhead] = DrawnEitherSide(sheet, 1, kCell);
  EXPECT_GT(rocketBehind, 3 * rocketAhead) << rocketBehind << " behind, " << rocketAhead << " ahead";
  EXPECT_TRUE(sheet.SaveIfAsked("orvane-trails.png"));
}

TEST_F(WeaponLooks, ABlastFlashesBrightlyAtOnceThenLeavesSmokeThatOutlastsTheFire) {
  constexpr int kCell = 160;
  ContactSheet sheet(3, 1, kCell, 9.0f);
  const Vec2 at{-20.0f, 8.0f};
  Engine::Object* blast = nullptr;
  f.On(0, [&] { blast = f.Combatant(0, "Ann")->pooler->Spawn("RocketBlast", {at.x, at.y, 0.0f}, {1, 0, 0, 0}); });
  ASSERT_NE(blast, nullptr);
  const auto white = [](Color c) { return c.r > 235 && c.g > 225 && c.b > 160; };
  const auto fire = [](Color c) { return c.r > 180 && c.g > 70 && c.g < 215 && c.b < 110; };
  const auto smoke = [](Color c) {
    return c != ContactSheet::kBackdrop && std::abs(c.r - c.b) < 24 && std::abs(c.g - c.b) < 24 && c.r > 24;
  };
  f.Step(1);
  Shoot(sheet, 0, *blast, at);
  f.Step(8);
  Shoot(sheet, 1, *blast, at);
  f.Step(36);
  Shoot(sheet, 2, *blast, at);
  EXPECT_TRUE(sheet.SaveIfAsked("orvane-blast.png"));
  EXPECT_GT(sheet.Count(0, white), 4 * std::max(1, sheet.Count(1, white))) << "the flash is at the start";
  EXPECT_GT(sheet.Count(1, fire), 600) << "a fireball";
  EXPECT_LT(sheet.Count(2, fire), sheet.Count(1, fire) / 4) << "gone after three quarters of a second";
  EXPECT_GT(sheet.Count(2, smoke), 300) << "the smoke stays";
}

// Outside the next circle the arrow shows, white over the dead zone's tint, on the side towards the circle.
TEST_F(WeaponLooks, OutsideTheNextCircleAWhiteArrowPointsTowardsIt) {
  PlayerController& ann = *f.Combatant(0, "Ann");
  ASSERT_NE(ann.DirectionArrow, nullptr);
  Engine::Object& pointer = ann.DirectionArrow->transform().GetChild(0)->object();
  f.Step(2);
  EXPECT_FALSE(pointer.activeSelf()) << "inside the circle";
  const Engine::Transform* target = scene().Find("TargetCircle") ? &scene().Find("TargetCircle")->transform() : nullptr;
  ASSERT_NE(target, nullptr);
  const float radius = 0.5f * target->localScale().x;
  const Vec2 centre(target->position());
  f.Place(0, "Ann", {centre.x - radius - 2.0f, 4.0f});
  f.Step(150);  // the pointer turns towards the circle over a second or two
  ASSERT_TRUE(pointer.activeSelf()) << "outside it";
  ContactSheet sheet(1, 1, 200, 5.0f);
  Shoot(sheet, 0, *ann.DirectionArrow, PositionOf(ann));
  EXPECT_TRUE(sheet.SaveIfAsked("orvane-arrow.png"));
  // White pixels lie on the side of the circle's centre (to the right and down), none on the far side.
  int towards = 0;
  int away = 0;
  int i = 0;
  const Vec2 way = glm::normalize(centre - PositionOf(ann));
  sheet.Count(0, [&](Color c) {
    const Vec2 pixel(static_cast<float>(i % 200) - 100.0f, static_cast<float>(i / 200) - 100.0f);
    ++i;
    if (c.r > 220 && c.g > 220 && c.b > 220) (glm::dot(pixel, way) > 0.0f ? towards : away) += 1;
    return false;
  });
  EXPECT_GT(towards, 100);
  EXPECT_LT(away, towards / 10);
}

}  // namespace
}  // namespace Orvane
