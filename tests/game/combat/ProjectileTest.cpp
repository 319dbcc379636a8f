// A projectile's flight and hits: acceleration and keepVelocityAboveZero, facing, lifetime (again in full when
// recycled), the map's bounds and the finishing delay, a launch inside the shooter's own body, pickups and the
// circle's areas flown through (and what lies behind them in the same sweep not hit), obstacles, shields, and
// damage decided on the shooter's peer only.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Projectile.h"
#include "game/fx/EffectLife.h"
#include "game/match/GameManager.h"
#include "game/session/MatchProtocol.h"
#include "game/session/Tags.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

// On the first map: the floor's top is at y -8, a low wall stands at x -1..1 up to y -4, and the air at y 3 is
// clear from wall to wall (x -25..25).
constexpr float kClearAir = 3.0f;
constexpr float kFrame = 1.0f / 60.0f;

Engine::Vec2 Where(const Projectile& projectile) { return Engine::Vec2(projectile.transform().position()); }

// A box in peer `index`'s scene, as a pickup or a zone would be.
Engine::Object& AddBox(CombatFixture& f, size_t index, const char* tag, Engine::Vec2 center, Engine::Vec2 size,
                       bool trigger) {
  return f.On(index, [&]() -> Engine::Object& {
    Engine::Object& box = f.peer(index).scene().CreateObject(tag);
    box.SetTag(tag);
    box.transform().SetPosition({center.x, center.y, 0.0f});
    auto& collider = box.AddComponent<Engine::BoxCollider2D>();
    collider.SetSize(size);
    collider.SetTrigger(trigger);
    f.peer(index).scene().physics().SyncTransforms();
    return box;
  });
}

int ActiveEffects(CombatFixture& f, size_t index, const std::string& name) {
  int count = 0;
  for (const EffectLife* effect : f.peer(index).scene().FindObjectsOfType<EffectLife>()) {
    if (effect->object().name() == name) ++count;
  }
  return count;
}

class ProjectileFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start({"Ann", "Bo"}, {"Rex"}));
    f.Place(0, "Ann", {-12.0f, -7.1f});
    f.Place(1, "Bo", {15.0f, -1.5f});
    f.Place(0, "Rex", {-20.0f, -7.1f});
    f.Step(20);
  }
  CombatFixture f{2};
};

TEST_F(ProjectileFlight, AccelerationAlongTheShotSpeedsItUpAndLeftFacingShotsFlyLeft) {
  Projectile* projectile = f.Launch(0, "Ann", "Bullet", {0.0f, kClearAir}, 0.0f, 4.0f, 60.0f);
  ASSERT_NE(projectile, nullptr);
  f.On(0, [&] {
    projectile->xDir = -1;
    projectile->curSpeed = -4.0f;
  });
  f.Step(30);
  EXPECT_NEAR(projectile->curSpeed, -(4.0f + 60.0f * 0.5f), 0.5f);
  EXPECT_LT(Where(*projectile).x, -2.0f) << "against its right-hand axis";
  EXPECT_NEAR(Where(*projectile).y, kClearAir, 1e-4f);
}

TEST_F(ProjectileFlight, KeepVelocityAboveZeroStopsItWhereItStopsUntilItsLifetimeEnds) {
  Projectile* projectile = f.Launch(0, "Ann", "Cannonball", {-20.0f, kClearAir}, 0.0f, 10.0f, -20.0f, 1.5f);
  ASSERT_NE(projectile, nullptr);
  ASSERT_TRUE(projectile->keepVelocityAboveZero);
  f.Step(36);  // 0.6 s: stopped after 0.5 s, 2.5 units on
  EXPECT_EQ(projectile->curSpeed, 0.0f);
  const Engine::Vec2 stopped = Where(*projectile);
  EXPECT_NEAR(stopped.x, -20.0f + 2.5f, 0.15f);
  f.Step(40);
  EXPECT_EQ(Where(*projectile), stopped) << "it hangs there";
  EXPECT_FALSE(projectile->destroyNow);
  const int pops = ActiveEffects(f, 0, "CannonPop");
  ASSERT_TRUE(f.StepUntil([&] { return projectile->destroyNow; }, 30));
  EXPECT_EQ(ActiveEffects(f, 0, "CannonPop"), pops + 1) << "old age shows the obstacle effect";
}

TEST_F(ProjectileFlight, WithoutItTheAccelerationTurnsItRoundAndItFacesTheWayItMoves) {
  Projectile* projectile = f.Launch(0, "Ann", "Plasma", {0.0f, kClearAir}, 0.0f, 3.0f, -30.0f);
  ASSERT_NE(projectile, nullptr);
  ASSERT_TRUE(projectile->alwaysFaceMoveDirection);
  f.Step(3);
  EXPECT_EQ(projectile->transform().localScale().x, 1.0f);
  f.Step(30);
  EXPECT_LT(projectile->curSpeed, 0.0f);
  EXPECT_EQ(projectile->transform().localScale().x, -1.0f) << "mirrored as it flies back";
}

TEST_F(ProjectileFlight, ARecycledProjectileGetsItsFullLifetimeAgain) {
  Projectile* first = f.Launch(0, "Ann", "Pellet", {-20.0f, kClearAir}, 0.0f, 1.0f, 0.0f, 0.5f);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(f.StepUntil([&] { return !first->object().activeSelf(); }, 60));
  Projectile* second = f.Launch(0, "Ann", "Pellet", {-20.0f, kClearAir}, 0.0f, 1.0f, 0.0f, 0.5f);
  EXPECT_EQ(second, first) << "the pool hands out its first free instance";
  EXPECT_EQ(second->curLifetime, 0.0f);
  EXPECT_EQ(second->lifetime, 0.5f);
  f.Step(25);
  EXPECT_FALSE(second->destroyNow) << "not finished before its own half second";
  ASSERT_TRUE(f.StepUntil([&] { return second->destroyNow; }, 15));
}

TEST_F(ProjectileFlight, LeavingTheMapFinishesItAndItReturnsToThePoolAfterItsDelay) {
  Projectile* projectile = f.Launch(0, "Ann", "Rocket", {24.0f, 12.0f}, 90.0f, 30.0f);
  ASSERT_NE(projectile, nullptr);
  ASSERT_TRUE(f.StepUntil([&] { return projectile->destroyNow; }, 60));
  EXPECT_GT(Where(*projectile).y, 20.0f) << "above the top of the bounds (5 + 15)";
  f.Step(1);
  EXPECT_FALSE(projectile->spriteObj->activeSelf()) << "hidden by the next frame's finishing step";
  EXPECT_TRUE(projectile->object().activeSelf()) << "kept while its trail fades (destroyDelay 0.3 s)";
  const Engine::Vec2 finished = Where(*projectile);
  f.Step(10);
  EXPECT_EQ(Where(*projectile), finished) << "a finished projectile does not move";
  f.Step(14);
  EXPECT_FALSE(projectile->object().activeSelf());
}

TEST_F(ProjectileFlight, OneLaunchedInsideItsShootersBodyIsNotStoppedByItAndArmsOnTheWall) {
  const Engine::Vec2 ann = PositionOf(*f.Combatant(0, "Ann"));
  Projectile* projectile = f.Launch(0, "Ann", "Bullet", {ann.x, -5.0f}, 0.0f, 12.0f);
  ASSERT_NE(projectile, nullptr);
  f.Step(3);
  EXPECT_FALSE(projectile->shot) << "sweeping out of her own body";
  EXPECT_FALSE(projectile->destroyNow);
  EXPECT_EQ(f.CallsOf(0, "Ann", MatchProtocol::kHurt), 0);
  ASSERT_TRUE(f.StepUntil([&] { return projectile->destroyNow; }, 120));
  EXPECT_TRUE(projectile->shot);
  EXPECT_NEAR(Where(*projectile).x, -1.0f, 0.25f) << "on the low wall";
  EXPECT_EQ(f.CallsOf(0, "Ann", MatchProtocol::kHurt), 0);
}

// A pickup, the safe zone or the dead zone, with a thin wall right behind it: both within one frame's sweep,
// the area is the first hit and lets the projectile through, and the next sweep starts behind the wall.
TEST_F(ProjectileFlight, PickupsAndTheCirclesAreasAreFlownThroughWithWhatLiesJustBehindThem) {
  for (const char* tag : {Tags::kPickup, Tags::kSafeZone, Tags::kDeadZone}) {
    SCOPED_TRACE(tag);
    const float x = tag == Tags::kPickup ? -18.0f : tag == Tags::kSafeZone ? -8.0f : 8.0f;
    Engine::Object& area = AddBox(f, 0, tag, {x, kClearAir}, {0.2f, 1.0f}, true);
    Engine::Object& wall = AddBox(f, 0, "Untagged", {x + 0.3f, kClearAir}, {0.1f, 1.0f}, false);
    // 60 units a second: a frame's sweep covers a whole unit; the area lies 0.55 into the sweep that crosses it.
    Projectile* projectile = f.Launch(0, "Ann", "Bullet", {x - 0.5f - 0.9f * 60.0f * kFrame, kClearAir}, 0.0f, 60.0f);
    ASSERT_NE(projectile, nullptr);
    f.Step(3);
    EXPECT_FALSE(projectile->destroyNow);
    EXPECT_GT(Where(*projectile).x, x + 1.0f) << "past the area and the wall";
    // Launched straight at the wall, the same projectile stops on it.
    f.On(0, [&] { area.SetActive(false); });
    Projectile* stopped =
        f.Launch(0, "Ann", "Bullet", {x - 0.5f - 0.9f * 60.0f * kFrame, kClearAir}, 0.0f, 60.0f);
    f.Step(3);
    EXPECT_TRUE(stopped->destroyNow) << "with nothing in front, the wall is hit";
    f.On(0, [&] {
      f.peer(0).scene().Destroy(wall);
      f.peer(0).scene().Destroy(area);
    });
    f.Step(1);
  }
}

TEST_F(ProjectileFlight, AHitIsReportedByTheShootersPeerOnlyAndShowsOnEveryPeer) {
  // Both peers fly Ann's shot at Rex; only Ann's peer sends the hit.
  const Engine::Vec2 rex = PositionOf(*f.Combatant(0, "Rex"));
  const int rexHealth = f.Combatant(0, "Rex")->health;
  int bodyHits[2] = {ActiveEffects(f, 0, "BodyHit"), ActiveEffects(f, 1, "BodyHit")};
  for (size_t p = 0; p < 2; ++p) ASSERT_NE(f.Launch(p, "Ann", "Bullet", {rex.x + 3.0f, -6.5f}, 180.0f, 30.0f), nullptr);
  f.Step(20);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(ActiveEffects(f, p, "BodyHit"), bodyHits[p] + 1) << "peer " << p;
    EXPECT_EQ(f.CallsOf(p, "Rex", MatchProtocol::kHurt), 1) << "peer " << p << ": one report, from Ann's peer";
    EXPECT_EQ(f.Combatant(p, "Rex")->health, rexHealth - CombatFixture::WeaponDamages().at("SMG"))
        << "weapon id 1 names the map's second spawnable weapon";
    EXPECT_EQ(f.Combatant(p, "Rex")->lastDamageDealer, "Ann");
  }
}

TEST_F(ProjectileFlight, AnInvulnerableCombatantTakesAShieldHitAndNoReport) {
  PlayerController& rex = *f.Combatant(0, "Rex");
  rex.curInvulnerability = -10.0f;  // invulnerable again for a while
  const int shields = ActiveEffects(f, 0, "ShieldHit");
  Projectile* projectile = f.Launch(0, "Ann", "Bullet", {PositionOf(rex).x + 3.0f, -6.5f}, 180.0f, 30.0f);
  ASSERT_NE(projectile, nullptr);
  ASSERT_TRUE(f.StepUntil([&] { return projectile->destroyNow; }, 30));
  EXPECT_EQ(ActiveEffects(f, 0, "ShieldHit"), shields + 1);
  f.Step(20);
  EXPECT_EQ(f.CallsOf(0, "Rex", MatchProtocol::kHurt), 0);
}

}  // namespace
}  // namespace Orvane
