// A bot made by a running match knows the shown map's playing area from its set-up, before its combatant has
// started, and wanders all over it: with the area left empty every wander point was the map's centre, where
// the bots met and stood at whatever stood there.
#include <gtest/gtest.h>

#include <set>

#include "game/bots/AIController.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;

TEST(BotInAMatch, KnowsTheShownMapsPlayingAreaAndWandersAllOverIt) {
  CombatFixture f{1};
  ASSERT_TRUE(f.Start({"Ann"}, {"Rex"}));
  PlayerController* rex = f.Combatant(0, "Rex");
  ASSERT_NE(rex, nullptr);
  AIController* brain = rex->ai;
  ASSERT_NE(brain, nullptr);
  const GameManager& gm = f.gm(0);
  ASSERT_GE(gm.chosenMap, 0);
  const GameMap* map = gm.maps.at(static_cast<size_t>(gm.chosenMap));
  ASSERT_NE(map, nullptr);
  EXPECT_FLOAT_EQ(brain->worldBoundXPos, map->boundOffset.x + map->bounds.x);
  EXPECT_FLOAT_EQ(brain->worldBoundXNeg, map->boundOffset.x - map->bounds.x);
  EXPECT_FLOAT_EQ(brain->worldBoundYPos, map->boundOffset.y + map->bounds.y);
  EXPECT_FLOAT_EQ(brain->worldBoundYNeg, map->boundOffset.y - map->bounds.y);
  ASSERT_GT(map->bounds.x, 1.0f);

  // Thinking steps draw new wander points (two in five): both halves of the map get some.
  std::set<bool> sides;
  f.On(0, [&] {
    for (int i = 0; i < 60; ++i) {
      brain->DoStep();
      EXPECT_GE(brain->wanderPos.x, brain->worldBoundXNeg);
      EXPECT_LE(brain->wanderPos.x, brain->worldBoundXPos);
      EXPECT_GE(brain->wanderPos.y, brain->worldBoundYNeg);
      EXPECT_LE(brain->wanderPos.y, brain->worldBoundYPos);
      if (brain->wanderPos.x != map->boundOffset.x) sides.insert(brain->wanderPos.x > map->boundOffset.x);
    }
  });
  EXPECT_EQ(sides.size(), 2u) << "wander points on both sides of the map's centre";
}

}  // namespace
}  // namespace Orvane
