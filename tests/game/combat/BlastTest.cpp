// Blasts of explosive projectiles and grenades: the fall-off and its rounding, walls that do not shield, a
// collider that only grazes the circle, and who is spared: a human's own blast spares that human, a bot's rocket
// spares every bot, a bot's grenade spares the master's human but not bots, unless hurting oneself is allowed.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Scene.h"
#include "game/combat/Blast.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/GrenadeController.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Projectile.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

// A combatant is a box of 0.8 by 1.8 about its position; standing on the first map's floor its centre is at
// y -7.1.
constexpr float kHalfWidth = 0.4f;
constexpr float kStanding = -7.1f;

struct FalloffCase {
  float distance;
  float radius;
  int damage;
  int expected;
};

TEST(BlastFalloff, IsLinearToTheEdgeAndRoundsHalvesToEven) {
  for (const FalloffCase& c : {FalloffCase{1.5f, 3.0f, 40, 20}, FalloffCase{1.75f, 3.5f, 25, 12},
                               FalloffCase{1.5f, 3.0f, 75, 38}, FalloffCase{0.0f, 3.0f, 40, 40},
                               FalloffCase{2.997f, 3.0f, 40, 0}, FalloffCase{3.0f, 3.0f, 40, 0}}) {
    EXPECT_EQ(Blast::Falloff(c.distance, c.radius, c.damage), c.expected)
        << "d " << c.distance << ", radius " << c.radius << ", damage " << c.damage;
  }
}

class BlastInAMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start({"Ann", "Bo"}, {"Rex", "Max"}));
    f.Place(0, "Ann", {-12.0f, kStanding});
    f.Place(1, "Bo", {15.0f, -1.5f});
    f.Place(0, "Rex", {-20.0f, kStanding});
    f.Place(0, "Max", {6.0f, kStanding});
    f.Step(20);
  }
  std::vector<Blast::Hit> BlastOnMaster(Engine::Vec2 center, float radius, int damage, int32_t spared,
                                        bool allowHurtingSelf = false) {
    return f.On(0, [&] {
      return Blast::Hits(f.peer(0).scene().physics(), center, radius, damage, spared, allowHurtingSelf);
    });
  }
  int DamageTo(const std::vector<Blast::Hit>& hits, const std::string& name) {
    const PlayerController* combatant = f.Combatant(0, name);
    const auto found =
        std::find_if(hits.begin(), hits.end(), [&](const Blast::Hit& h) { return h.combatant == combatant; });
    return found == hits.end() ? -1 : found->damage;
  }
  int32_t OwnerOf(const std::string& name) {
    return f.On(0, [&] { return f.Combatant(0, name)->object().GetComponent<NetworkView>()->ownerActor(); });
  }

  CombatFixture f{2};
};

TEST_F(BlastInAMatch, HalfTheRadiusFromTheHitPointGivesHalfTheDamageAndTheEdgeGivesNothing) {
  const float face = PositionOf(*f.Combatant(0, "Max")).x - kHalfWidth;
  const float y = PositionOf(*f.Combatant(0, "Max")).y;
  EXPECT_EQ(DamageTo(BlastOnMaster({face - 1.5f, y}, 3.0f, 40, -1), "Max"), 20);
  EXPECT_EQ(DamageTo(BlastOnMaster({face - 2.99f, y}, 3.0f, 40, -1), "Max"), 0) << "reached at the edge: 0 is sent";
  EXPECT_EQ(DamageTo(BlastOnMaster({face - 3.2f, y}, 3.0f, 40, -1), "Max"), -1) << "out of reach";
}

TEST_F(BlastInAMatch, AWallBetweenTheBlastAndACombatantDoesNotShieldIt) {
  f.Place(0, "Max", {2.2f, kStanding});  // just right of the low wall (x -1 to 1, up to y -4)
  f.Step(10);
  const float face = PositionOf(*f.Combatant(0, "Max")).x - kHalfWidth;
  const std::vector<Blast::Hit> hits = BlastOnMaster({-2.0f, PositionOf(*f.Combatant(0, "Max")).y}, 6.0f, 60, -1);
  EXPECT_EQ(DamageTo(hits, "Max"), Engine::Mathf::RoundToInt((1.0f - (face + 2.0f) / 6.0f) * 60.0f));
}

TEST_F(BlastInAMatch, ACombatantWhoseBoxOnlyGrazesTheCircleIsNotDamaged) {
  const Engine::Vec2 max = PositionOf(*f.Combatant(0, "Max"));
  // The box's top-left corner lies 0.42 from the centre; the ray towards its middle enters it 0.6 away.
  const Engine::Vec2 center = max + Engine::Vec2(-kHalfWidth - 0.3f, 0.9f + 0.3f);
  EXPECT_EQ(DamageTo(BlastOnMaster(center, 0.5f, 40, -1), "Max"), -1);
  EXPECT_GT(DamageTo(BlastOnMaster(center, 0.7f, 40, -1), "Max"), 0) << "with the ray reaching it, it is hit";
}

TEST_F(BlastInAMatch, TheSpareOwnersCombatantsAreSkippedUnlessHurtingOneselfIsAllowed) {
  f.Place(0, "Rex", {-10.5f, kStanding});
  f.Step(10);
  const Engine::Vec2 between(-11.25f, kStanding);
  const std::vector<Blast::Hit> byABot = BlastOnMaster(between, 3.0f, 40, OwnerOf("Rex"));
  EXPECT_EQ(OwnerOf("Rex"), 0) << "bots' combatants belong to the room";
  EXPECT_EQ(DamageTo(byABot, "Rex"), -1);
  EXPECT_GT(DamageTo(byABot, "Ann"), 0);
  const std::vector<Blast::Hit> byAnn = BlastOnMaster(between, 3.0f, 40, OwnerOf("Ann"));
  EXPECT_EQ(DamageTo(byAnn, "Ann"), -1);
  EXPECT_GT(DamageTo(byAnn, "Rex"), 0);
  const std::vector<Blast::Hit> allowed = BlastOnMaster(between, 3.0f, 40, OwnerOf("Ann"), true);
  EXPECT_GT(DamageTo(allowed, "Ann"), 0);
  EXPECT_GT(DamageTo(allowed, "Rex"), 0);
}

TEST_F(BlastInAMatch, InvulnerableAndDeadCombatantsAreSkipped) {
  PlayerController& max = *f.Combatant(0, "Max");
  const Engine::Vec2 near = PositionOf(max) - Engine::Vec2(1.0f, 0.0f);
  max.curInvulnerability = -5.0f;
  EXPECT_EQ(DamageTo(BlastOnMaster(near, 3.0f, 40, -1), "Max"), -1);
  max.curInvulnerability = 0.0f;
  max.isDead = true;
  EXPECT_EQ(DamageTo(BlastOnMaster(near, 3.0f, 40, -1), "Max"), -1);
}

// A bot's rocket bursts between Ann and Max: every bot is spared (Rex, who fired it, and Max), Ann is hurt
// through a buffered report that every peer applies.
TEST_F(BlastInAMatch, ABotsRocketSparesEveryBotAndHurtsAHuman) {
  f.Place(0, "Max", {-10.0f, kStanding});
  f.Step(10);
  const int annHealth = f.Combatant(0, "Ann")->health;
  const int maxHealth = f.Combatant(0, "Max")->health;
  // Straight down onto the floor between them; weapon id 5 is the Launcher.
  Projectile* rocket = f.Launch(0, "Rex", "Rocket", {-11.0f, -6.0f}, -90.0f, 20.0f, 0.0f, 0.0f, 5);
  ASSERT_NE(rocket, nullptr);
  ASSERT_TRUE(f.StepUntil([&] { return rocket->destroyNow; }, 30));
  f.Step(20);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_LT(f.Combatant(p, "Ann")->health, annHealth) << "peer " << p;
    EXPECT_EQ(f.Combatant(p, "Ann")->lastDamageDealer, "Rex") << "peer " << p;
    EXPECT_EQ(f.Combatant(p, "Max")->health, maxHealth) << "peer " << p;
    EXPECT_EQ(f.CallsOf(p, "Max", MatchProtocol::kHurt), 0) << "peer " << p;
    EXPECT_EQ(f.CallsOf(p, "Ann", MatchProtocol::kHurt), 1) << "peer " << p;
  }
}

// A grenade of Rex, as if the bot had thrown it (the master creates it): Rex and Max are hurt, Ann, the master's
// own human, is spared. Ann's grenade spares only Ann.
TEST_F(BlastInAMatch, ABotsGrenadeHurtsBotsAndSparesTheMastersHumanAndAHumansSparesOnlyItsThrower) {
  f.Place(0, "Rex", {-10.5f, kStanding});
  f.Place(0, "Max", {-13.5f, kStanding});
  f.Step(10);
  for (const std::string thrower : {"Rex", "Ann"}) {
    SCOPED_TRACE(thrower);
    int health[3];
    const std::string names[3] = {"Ann", "Rex", "Max"};
    for (int i = 0; i < 3; ++i) health[i] = f.Combatant(0, names[i])->health;
    f.On(0, [&] {
      static_cast<GameApplication&>(f.peer(0)).net().Instantiate("Grenade", {-12.0f, -5.0f, 0.0f}, {1, 0, 0, 0},
                                                                 {Engine::Vec2(0.0f), thrower});
    });
    ASSERT_TRUE(f.StepUntil([&] { return f.peer(1).scene().FindObjectsOfType<GrenadeController>().empty() &&
                                         f.peer(0).scene().FindObjectsOfType<GrenadeController>().empty(); },
                            4 * 60));
    f.Step(20);
    for (int i = 0; i < 3; ++i) {
      const bool spared = names[i] == "Ann";
      for (size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(f.Combatant(p, names[i])->health < health[i], !spared) << names[i] << " on peer " << p;
      }
    }
    for (PlayerController* combatant : f.gm(0).playerControllers) combatant->health = 100;
    f.On(0, [&] {
      for (PlayerController* combatant : f.gm(0).playerControllers) {
        combatant->object().GetComponent<NetworkView>()->RPC(MatchProtocol::kUpdateOthers, Net::RpcTarget::Others,
                                                            {int32_t{100}});
      }
    });
    f.Step(10);
  }
}

}  // namespace
}  // namespace Orvane
