// Pickups as a player sees them in a running match, drawn off-screen close up: every item floats over its
// point in a pulsing glow, a weapon pickup shows its own gun, and power-ups of different kinds look different.
// With ORVANE_LOOK_DIR set, the sheet is saved as a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/Weapon.h"
#include "game/harness/ContactSheet.h"
#include "game/match/ItemPickup.h"
#include "game/match/PowerUp.h"
#include "game/match/PowerUpPickup.h"
#include "game/match/WeaponPickup.h"

namespace Orvane {
namespace {

using Engine::Vec2;
using Testing::CombatFixture;
using Testing::ContactSheet;

TEST(PickupLook, ItemsFloatInAPulsingGlowAndEachShowsWhatItOffers) {
  CombatFixture f(1);
  ASSERT_TRUE(f.Start({"Ann"}, {"Bo"}, 1.0f));
  std::vector<ItemPickup*> pickups;
  ASSERT_TRUE(f.StepUntil(
      [&] {
        pickups = f.peer(0).scene().FindObjectsOfType<ItemPickup>();
        return pickups.size() >= 3;
      },
      120));
  f.Step(5);
  ContactSheet sheet(4, 2, 140, 1.8f);
  std::map<ItemPickup*, float> restY;
  WeaponPickup* weapon = nullptr;
  std::map<std::string, PowerUpPickup*> kinds;
  for (ItemPickup* pickup : pickups) {
    ASSERT_TRUE(pickup->allowPickup);
    restY[pickup] = pickup->itemGraphic->position().y;
    if (auto* w = dynamic_cast<WeaponPickup*>(pickup); w && !weapon) weapon = w;
    if (auto* p = dynamic_cast<PowerUpPickup*>(pickup); p && p->powerUp()) kinds.emplace(p->powerUp()->name, p);
  }
  ASSERT_NE(weapon, nullptr);
  ASSERT_GE(kinds.size(), 1u);
  const auto shoot = [&](int cell, ItemPickup& pickup) {
    f.On(0, [&] { sheet.Shoot(cell, f.peer(0).scene(), pickup.object(), Vec2(pickup.transform().position())); });
  };
  shoot(0, *weapon);
  f.Step(24);  // a quarter of a bob and more than a quarter of a pulse later
  shoot(1, *weapon);
  EXPECT_GT(sheet.Differing(0, 1), 200) << "the item floats and its glow pulses";
  bool moved = false;
  for (ItemPickup* pickup : pickups) moved |= std::abs(pickup->itemGraphic->position().y - restY[pickup]) > 0.03f;
  EXPECT_TRUE(moved) << "items bob over their points";
  for (ItemPickup* pickup : pickups) {
    EXPECT_LT(std::abs(pickup->itemGraphic->position().y - pickup->transform().position().y), 0.13f)
        << "but stay over them";
  }

  // The weapon pickup shows a gun: its drawing, and nothing of it that fires.
  const Weapon* shown = weapon->itemGraphic->object().GetComponentInChildren<Weapon>(true);
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->enabled());
  EXPECT_EQ(shown->object().name(), weapon->itemHandled);
  EXPECT_GT(sheet.Count(1, [](Engine::Color c) { return c.b > c.r + 20; }), 100) << "in a cool light";

  int cell = 2;
  std::vector<std::string> names;
  for (const auto& [name, pickup] : kinds) {
    shoot(cell++, *pickup);
    names.push_back(name);
  }
  for (int a = 2; a < cell; ++a) {
    EXPECT_GT(sheet.Drawn(a), 800) << names[static_cast<size_t>(a - 2)];
    EXPECT_GT(sheet.Differing(a, 1), 1500) << names[static_cast<size_t>(a - 2)] << " is not a weapon pickup";
    for (int b = a + 1; b < cell; ++b) {
      EXPECT_GT(sheet.Differing(a, b), 800)
          << names[static_cast<size_t>(a - 2)] << " and " << names[static_cast<size_t>(b - 2)];
    }
  }
  EXPECT_TRUE(sheet.SaveIfAsked("orvane-pickups.png"));
}

}  // namespace
}  // namespace Orvane
