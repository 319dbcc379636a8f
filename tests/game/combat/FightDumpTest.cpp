// The dump shows the fight: projectiles in flight with their shooter, grenades with whoever flies them, the
// effects showing, and each combatant's weapon with its rounds.
#include <gtest/gtest.h>

#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/match/MatchDump.h"
#include "game/session/GameApplication.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Json = nlohmann::ordered_json;

// Takes dumps of a two-peer match at chosen moments and compares them with what was put in the
// scene. Empty lists on both peers come first, so whatever shows up later is the test's own doing.
// A bullet and a grenade are then made on Ann's peer and read while in flight, the bullet is
// followed until it is gone, and the weapon entry is checked last. Each dump is a snapshot, so it
// is taken anew after every change.
TEST(FightDump, ListsProjectilesGrenadesEffectsAndWeapons) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start({"Ann", "Bo"}));
  f.Place(0, "Ann", {-20.0f, -7.1f});
  f.Place(1, "Bo", {20.0f, -7.1f});
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    const Json dump = MatchDump::Describe(f.peer(p));
    EXPECT_TRUE(dump["projectiles"].empty());
    EXPECT_TRUE(dump["grenades"].empty());
    EXPECT_TRUE(dump["effects"].empty());
  }

  // A bullet flying left into the wall at x -25, and a grenade above Ann.
  ASSERT_NE(f.Launch(0, "Ann", "Bullet", {-21.0f, -5.0f}, 180.0f, 10.0f, 0.0f, 0.0f, 3), nullptr);
  // The grenade is instantiated on peer 0, which makes it Ann's: "mine" is true in her dump and
  // false in Bo's.
  f.On(0, [&] {
    static_cast<GameApplication&>(f.peer(0)).net().Instantiate("Grenade", {-18.0f, 0.0f, 0.0f}, {1, 0, 0, 0},
                                                               {Engine::Vec2(0.0f, 0.0f), std::string("Ann")});
  });
  // At 10 units a second, 20 frames of 1/60 s carry the bullet about 3.3 units, from x -21 to
  // about -24.3, still short of the wall.
  f.Step(20);
  const Json onAnn = MatchDump::Describe(f.peer(0));
  ASSERT_EQ(onAnn["projectiles"].size(), 1u) << onAnn["projectiles"].dump();
  const Json& bullet = onAnn["projectiles"][0];
  EXPECT_EQ(bullet["name"], "Bullet");
  EXPECT_EQ(bullet["shooter"], "Ann");
  EXPECT_EQ(bullet["weaponId"], 3);
  EXPECT_LT(bullet["position"][0].get<float>(), -21.0f);
  // An angle of 180 degrees at speed 10 gives (-10, 0); the tolerance absorbs float rounding.
  EXPECT_NEAR(bullet["velocity"][0].get<float>(), -10.0f, 0.01f);
  EXPECT_NEAR(bullet["velocity"][1].get<float>(), 0.0f, 0.01f);
  ASSERT_EQ(onAnn["grenades"].size(), 1u);
  EXPECT_EQ(onAnn["grenades"][0]["thrower"], "Ann");
  EXPECT_EQ(onAnn["grenades"][0]["mine"], true);
  EXPECT_EQ(onAnn["grenades"][0]["exploded"], false);
  const Json onBo = MatchDump::Describe(f.peer(1));
  ASSERT_EQ(onBo["grenades"].size(), 1u);
  EXPECT_EQ(onBo["grenades"][0]["mine"], false) << "Bo's copy follows Ann's";

  ASSERT_TRUE(f.StepUntil([&] { return f.Flying(0).empty(); }, 60));  // the bullet met the wall
  const Json later = MatchDump::Describe(f.peer(0));
  EXPECT_TRUE(later["projectiles"].empty());
  // Effects are counted by name, and the default of 0 turns a missing spark into a failed
  // comparison.
  EXPECT_GE(later["effects"].value("HitSpark", 0), 1) << later["effects"].dump();

  PlayerController& ann = *f.Combatant(0, "Ann");
  // No frame runs between this write and the dump, so the 7 cannot change before it is read.
  ann.curWeapon->curAmmo = 7;
  const Json withWeapons = MatchDump::Describe(f.peer(0));
  for (const Json& combatant : withWeapons["combatants"]) {
    if (combatant["name"] != "Ann") continue;
    EXPECT_EQ(combatant["weapon"]["name"], ann.originalWeapon);
    EXPECT_EQ(combatant["weapon"]["ammo"], 7);
    // "fullAmmo" comes from the weapon's ammo field, while "ammo" above is curAmmo, the rounds
    // left.
    EXPECT_EQ(combatant["weapon"]["fullAmmo"], ann.curWeapon->ammo);
  }
}

}  // namespace
}  // namespace Orvane
