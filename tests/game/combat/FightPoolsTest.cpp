// The pools stay warm: once a busy fight has run for a few seconds, its shots, hits, blasts, sparks and damage
// numbers all come from the pools, and the only objects still made are those made on purpose each time (the
// muzzle flashes, the grenades and their blasts, and the item spawner's pickups with the flash of a taking).
#include <gtest/gtest.h>

#include <set>

#include "game/combat/BusyFight.h"
#include "game/combat/WeaponCatalog.h"
#include "game/match/PickupEffect.h"

namespace Orvane {
namespace {

TEST(FightPools, AfterTheFirstSecondsOfABusyFightOnlyFlashesGrenadesBlastsAndPickupsAreMade) {
  Testing::BusyFight fight(8);
  ASSERT_TRUE(fight.Start());
  for (int frame = 0; frame < 3 * 60; ++frame) {
    fight.Step();
    fight.TakeCreated();
  }
  std::map<std::string, int> created;
  for (int frame = 0; frame < 4 * 60; ++frame) {
    fight.Step();
    for (const auto& [name, count] : fight.TakeCreated()) created[name] += count;
  }
  const std::set<std::string> onPurpose{WeaponCatalog::kMuzzleFlash, "Grenade",      "GrenadeBlast",
                                        "WeaponPickup",             "PowerUpPickup", PickupEffect::kTemplate};
  for (const auto& [name, count] : created) {
    EXPECT_TRUE(onPurpose.count(name)) << count << " new \"" << name << "\" objects once the pools were warm";
  }
  EXPECT_GT(created[WeaponCatalog::kMuzzleFlash], 60) << "the fight went on firing";
  EXPECT_GT(created["Grenade"], 4) << "and throwing";
}

}  // namespace
}  // namespace Orvane
