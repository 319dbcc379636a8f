// A match as the headless client runs it (one human and five bots) leaves every combatant standing on a
// platform of the shown map, at rest and at full health, on every map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/CombatantTemplate.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/MapData.h"
#include "game/session/DataPaths.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;

// Checks spawning on each map from two sides, with the map's index as the parameter. One test
// plays a real match on it and looks at where the six combatants ended up; the other starts no
// match and works out from the map and combatant data files whether each spawn point is a sound
// place to drop from. The index therefore has to mean the same map to the game and to the file
// list in the second test.
class CombatantsOnEveryMap : public ::testing::TestWithParam<int> {};

TEST_P(CombatantsOnEveryMap, SixStandOnPlatformsAtRestWithFullHealthAfter1500Frames) {
  CombatFixture f(1, {}, GetParam());
  ASSERT_TRUE(f.Start({"Player"}, {"Nova", "Rex", "Juno", "Kite", "Onyx"}, 3.0f));
  f.Step(1500);
  GameManager& gm = f.gm(0);
  // Makes sure the match runs on the requested map before the index picks the bounds to check
  // against.
  ASSERT_EQ(gm.chosenMap, GetParam());
  const GameMap& map = *gm.maps[static_cast<size_t>(gm.chosenMap)];
  ASSERT_EQ(gm.playerControllers.size(), 6u);
  for (PlayerController* combatant : gm.playerControllers) {
    const std::string name = f.On(0, [&] { return combatant->GetOwner()->name(); });
    const Engine::Vec2 position = combatant->object().GetComponent<Engine::Rigidbody2D>()->position();
    const Engine::Vec2 velocity = combatant->object().GetComponent<Engine::Rigidbody2D>()->velocity();
    // Grounded and slow are both needed: a combatant at the top of a jump is nearly still too, and
    // one running is grounded.
    EXPECT_TRUE(combatant->movementController->isGrounded) << name;
    EXPECT_LT(glm::length(velocity), 0.05f) << name << " moves at " << velocity.x << ", " << velocity.y;
    // The bounds are half extents around the offset: with an offset of 2 and a bound of 20, x may
    // run from -18 to 22.
    EXPECT_LE(std::fabs(position.x - map.boundOffset.x), map.bounds.x) << name;
    EXPECT_LE(std::fabs(position.y - map.boundOffset.y), map.bounds.y) << name;
    EXPECT_FALSE(combatant->isDead) << name;
    ASSERT_NE(combatant->CurrentCharacter(), nullptr) << name;
    // The maximum belongs to the worn character, so there is no one number for all six.
    EXPECT_EQ(combatant->health, combatant->CurrentCharacter()->maxHealth) << name;
  }
}

// Where a combatant appears it drops straight onto a platform, clear of the jump pads (which would launch it).
TEST_P(CombatantsOnEveryMap, EverySpawnPointIsJustAboveAPlatformAndClearOfThePads) {
  // The parameter indexes this list unchecked, so a further map needs its file added here as well
  // as its number in the suite below.
  const std::string file = std::vector<std::string>{"maps/foundry.json", "maps/skyline.json", "maps/canyon.json"}
      [static_cast<size_t>(GetParam())];
  std::string error;
  const auto map = MapData::Load(DataPaths::Root() / file, error);
  ASSERT_TRUE(map) << error;
  const auto combatant = CombatantTemplate::Load(CombatantTemplate::DefaultFile(), error);
  ASSERT_TRUE(combatant) << error;
  const float halfWidth = combatant->colliderSize.x / 2;
  // How far the soles lie below the object's position: a collider 1.8 high and offset 0.1 upwards
  // gives 0.9 - 0.1 = 0.8.
  const float feet = combatant->colliderSize.y / 2 - combatant->colliderOffset.y;
  // With no pads the inner loop would pass without checking anything.
  ASSERT_FALSE(map->jumpPads.empty()) << file;
  for (const Engine::Vec2& point : map->playerSpawnPoints) {
    // One block alone must carry the full width of the collider; two that meet under the point do
    // not count. With feet at 0.8, a point at y -5 over a block top at -6 drops 0.2, which is
    // within 0 to 0.5; a negative drop would mean starting inside the block.
    const bool overPlatform = std::any_of(map->platforms.begin(), map->platforms.end(), [&](const MapData::Block& b) {
      const float drop = point.y - feet - (b.center.y + b.size.y / 2);
      return std::fabs(point.x - b.center.x) + halfWidth <= b.size.x / 2 && drop >= 0 && drop <= 0.5f;
    });
    EXPECT_TRUE(overPlatform) << file << ": spawn point " << point.x << ", " << point.y;
    for (const MapData::JumpPad& pad : map->jumpPads) {
      // Only the horizontal distance counts, so a pad at any height rules out the column above and
      // below it. A half width of 0.4 and a pad 1.2 wide need more than 1.0 between centres.
      EXPECT_GT(std::fabs(point.x - pad.center.x), halfWidth + pad.size.x / 2)
          << file << ": spawn point " << point.x << ", " << point.y << " over a pad";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, CombatantsOnEveryMap, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "Map" + std::to_string(info.param); });

}  // namespace
}  // namespace Orvane
