// The damage circle in a match over the loopback: every peer shows the same circle at the same match time, the
// circle and its marker carry the names, tags and scales the combatants read, neither zone is ground, the
// direction arrow turns to the next circle, dead-zone damage leaves every peer with the same health and the
// same death, and the dump shows the circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/match/DamageCircleSc.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/MatchDump.h"
#include "game/match/NewBehaviourScript.h"
#include "game/session/MatchProtocol.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

const std::vector<std::string> kHumans{"Ann", "Bo"};
constexpr int kFrames = 900;

Net::LoopbackSettings Laggy() {
  Net::LoopbackSettings link;
  link.latency = 0.05;
  link.jitter = 0.02;
  link.seed = 12;
  return link;
}

DamageCircleSc& Circle(CombatFixture& f, size_t peer) {
  return *f.On(peer, [] { return DamageCircleSc::instance(); });
}

// A quick course on the shown map, the same on every peer, for tests that cannot wait minutes of match time.
void Configure(CombatFixture& f, const CircleSettings& settings) {
  for (size_t p = 0; p < f.match.peerCount(); ++p) f.On(p, [&] { Circle(f, p).Configure(settings); });
}

CircleSettings Quick(const GameMap& map) {
  CircleSettings s = map.circle;
  s.firstWait = 0.5f;
  s.shrinkSpeed = 15.0f;
  s.stageShrink = {1.0f, 4.0f};
  s.stageWait = {0.2f, 0.6f};
  return s;
}

double MatchTime(CombatFixture& f, size_t peer) { return f.gm(peer).elapsedTime; }

TEST(DamageCircle, TheCircleAndItsMarkerCarryWhatTheCombatantsRead) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  f.Step(2);
  DamageCircleSc& circle = Circle(f, 0);
  const GameMap& map = *f.gm(0).ChosenMap();
  Engine::Transform* child = circle.transform().Find(DamageCircleSc::kCircleChild);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->object().CompareTag("SafeZone"));
  EXPECT_EQ(child->object().layer(), 2) << "ground probes look through it";
  auto* area = child->object().GetComponent<Engine::CircleCollider2D>();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->isTrigger());
  EXPECT_FLOAT_EQ(child->lossyScale().x, map.circle.diameter) << "the scale is the diameter";
  EXPECT_EQ(Engine::Vec2(circle.transform().position()), map.circle.center);
  Engine::Object* marker = f.peer(0).scene().Find("TargetCircle");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(&marker->transform(), circle.targetCircleTransform);
  EXPECT_FLOAT_EQ(marker->transform().lossyScale().x, map.circle.firstTargetDiameter);
  EXPECT_EQ(f.Combatant(0, "Ann")->TargetCircle, &marker->transform()) << "found by name at set-up";
  // The shown map's dead zone covers its playing area.
  const Engine::Transform* deadZone = map.transform().Find("DeadZone");
  ASSERT_NE(deadZone, nullptr);
  EXPECT_TRUE(deadZone->object().CompareTag("DeadZone"));
  // Each stage starts at its own moment of the match clock, not of this peer's frames.
  EXPECT_EQ(circle.stage(), 0);
  EXPECT_NEAR(circle.shrinkTimer(), map.circle.firstWait - MatchTime(f, 0), 0.05);
}

TEST(DamageCircle, TheZonesAreNoGroundForTheGroundProbe) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  PlayerController& ann = *f.Combatant(0, "Ann");
  f.Place(0, "Ann", {-8.5f, -2.5f});  // above the first map's floor, inside both zones
  f.Step(2);
  MovementController& movement = *ann.movementController;
  const Engine::Vec2 probe = PositionOf(ann) + movement.groundCheckerOffset;
  std::vector<std::string> tags;
  f.On(0, [&] {
    for (Engine::Collider2D* c : f.peer(0).scene().physics().OverlapCircleAll(probe, movement.groundCheckerRadius,
                                                                              Engine::LayerMask::Everything())) {
      if (&c->transform().root() != &ann.transform().root()) tags.push_back(c->object().tag());
    }
  });
  std::ranges::sort(tags);
  EXPECT_EQ(tags, (std::vector<std::string>{"DeadZone", "SafeZone"})) << "the probe's circle lies in both zones";
  EXPECT_FALSE(movement.isGrounded);
}

TEST(DamageCircle, EveryPeerShowsTheSameCircleAtTheSameMatchTime) {
  CombatFixture f(2, Laggy());
  ASSERT_TRUE(f.Start(kHumans));
  const CircleSettings quick = Quick(*f.gm(0).ChosenMap());
  Configure(f, quick);
  const auto seed = [&](size_t p) { return f.On(p, [&] { return Circle(f, p).seed(); }); };
  ASSERT_TRUE(seed(0).has_value());
  EXPECT_EQ(seed(0), seed(1)) << "both seeded from the room's match clock origin";
  EXPECT_EQ(*seed(0), std::bit_cast<uint64_t>(f.gm(0).startTime));
  float largestGap = 0.0f;
  for (int frame = 0; frame < 6 * 60; ++frame) {
    f.Step(1);
    const Engine::Vec3 a = Circle(f, 0).circlePosition();
    const Engine::Vec3 b = Circle(f, 1).circlePosition();
    // The peers' clocks differ by a little; at 15 units per second that is a small distance.
    const float clockGap = static_cast<float>(std::fabs(MatchTime(f, 0) - MatchTime(f, 1)));
    const float gap =
        glm::length(Engine::Vec2(a - b)) + std::fabs(Circle(f, 0).circleSize().x - Circle(f, 1).circleSize().x);
    largestGap = std::max(largestGap, gap);
    ASSERT_LE(gap, 2.0f * quick.shrinkSpeed * clockGap + 0.3f) << "frame " << frame;
  }
  EXPECT_GE(Circle(f, 0).stage(), 4) << "the course went through several drawn stages";
  EXPECT_LT(Circle(f, 0).circleSize().x, quick.diameter - 10.0f);
  // The course itself is the same everywhere: the same circles and targets at the same match times.
  for (const double t : {1.0, 2.5, 4.0, 5.5}) {
    const CircleState a = f.On(0, [&] { return Circle(f, 0).CourseAt(t); });
    const CircleState b = f.On(1, [&] { return Circle(f, 1).CourseAt(t); });
    EXPECT_EQ(a.stage, b.stage) << t;
    EXPECT_EQ(a.center, b.center) << t;
    EXPECT_EQ(a.diameter, b.diameter) << t;
    EXPECT_EQ(a.targetCenter, b.targetCenter) << t;
    EXPECT_EQ(a.targetDiameter, b.targetDiameter) << t;
  }
}

TEST(DamageCircle, TheArrowShowsOutsideTheNextCircleAndItsPointerTurnsToIt) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  const GameMap& map = *f.gm(0).ChosenMap();
  CircleSettings tight = map.circle;
  tight.center = {15.0f, -2.0f};
  tight.firstTargetDiameter = 4.0f;  // the next circle: a small one far from Ann
  Configure(f, tight);
  f.Place(0, "Ann", {-15.0f, -1.5f});
  f.Step(90);
  PlayerController& ann = *f.Combatant(0, "Ann");
  Engine::Transform& pointer = *ann.DirectionArrow->transform().GetChild(0);
  EXPECT_TRUE(pointer.object().activeSelf()) << "shown while outside the next circle";
  ASSERT_NE(pointer.object().GetComponent<NewBehaviourScript>(), nullptr);
  // The pointer's tip points from the arrow towards the marker.
  const Engine::Vec3 tip = pointer.TransformPoint({0.3f, 0.0f, 0.0f}) - ann.DirectionArrow->transform().position();
  const Engine::Vec3 toMarker = ann.TargetCircle->position() - ann.DirectionArrow->transform().position();
  EXPECT_GT(glm::dot(glm::normalize(Engine::Vec2(tip)), glm::normalize(Engine::Vec2(toMarker))), 0.99f);
  f.Place(0, "Ann", {15.0f, -1.5f});
  f.Step(10);
  EXPECT_FALSE(pointer.object().activeSelf()) << "hidden inside it";
}

// Ann's health as every peer shows it.
std::vector<int> HealthOf(CombatFixture& f, const std::string& name) {
  std::vector<int> out;
  for (size_t p = 0; p < f.match.peerCount(); ++p) {
    PlayerController* c = f.Combatant(p, name);
    out.push_back(c ? c->health : -1000);
  }
  return out;
}

TEST(DamageCircle, DeadZoneDamageLeavesEveryPeerWithTheSameHealthAndTheSameDeath) {
  CombatFixture f(2, Laggy());
  ASSERT_TRUE(f.Start(kHumans));
  std::vector<std::pair<std::string, std::string>> deaths[2];
  for (size_t p = 0; p < 2; ++p) {
    f.gm(p).hooks.someoneKilledSomeone = [&deaths, p](const std::string& dying, const std::string& killer) {
      deaths[p].emplace_back(dying, killer);
    };
  }
  f.Place(0, "Ann", {-15.0f, -1.5f});
  f.Place(1, "Bo", {15.0f, -1.5f});
  f.Call(0, "Ann", "UpdateOthers", Net::RpcTarget::All, {int32_t{30}});
  f.Step(30);
  ASSERT_EQ(HealthOf(f, "Ann"), (std::vector<int>{30, 30}));
  // The circle closes in on Bo's side: Ann leaves it and stays in the dead zone.
  CircleSettings closing = f.gm(0).ChosenMap()->circle;
  closing.firstWait = 0.0f;
  closing.firstTargetDiameter = 8.0f;
  closing.center = {15.0f, -1.5f};
  closing.shrinkSpeed = 60.0f;
  closing.stageShrink = {0.0f, 0.0f};  // and stays there
  Configure(f, closing);
  ASSERT_TRUE(f.StepUntil([&] { return f.Combatant(0, "Ann")->isPlayerColliding; }, 120));

  // Bo hits Ann now and then while the dead zone wears her down; every peer follows her controller.
  int frames = 0;
  int mostApart = 0;
  while (f.Combatant(0, "Ann") && !f.Combatant(0, "Ann")->isDead && frames < kFrames) {
    if (frames % 45 == 10) f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{2}, false});
    f.Step(1);
    ++frames;
    const std::vector<int> health = HealthOf(f, "Ann");
    mostApart = std::max(mostApart, std::abs(health[0] - health[1]));
  }
  ASSERT_TRUE(f.Combatant(0, "Ann") && f.Combatant(0, "Ann")->isDead) << "Ann died on her own peer";
  EXPECT_LE(mostApart, 3) << "copies stay within a report or a hit of the controller";
  ASSERT_TRUE(f.StepUntil([&] { return !f.Combatant(0, "Ann") && !f.Combatant(1, "Ann"); }, 3 * 60));
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(deaths[p].size(), 1u) << "peer " << p;
    EXPECT_EQ(f.PropertyOf(p, "Ann", "deaths"), 1) << "peer " << p;
    EXPECT_TRUE(f.Combatant(p, "Bo")) << "peer " << p << ": Bo lives";
    EXPECT_EQ(f.Combatant(p, "Bo")->health, 100) << "peer " << p;
  }
}

TEST(DamageCircle, ACombatantThatFliesFarAboveTheMapStillTakesDeadZoneDamage) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  const GameMap& map = *f.gm(0).ChosenMap();
  const Engine::Vec2 farAbove = map.boundOffset + Engine::Vec2(0.0f, 40.0f * map.bounds.y);
  for (int frame = 0; frame < 90; ++frame) {
    f.Place(0, "Ann", farAbove);  // held there, as a combatant that keeps thrusting up would be
    f.Step(1);
  }
  const PlayerController& ann = *f.Combatant(0, "Ann");
  EXPECT_TRUE(ann.isPlayerColliding) << "out of the safe circle";
  EXPECT_LT(ann.health, 100) << "still inside the dead zone";
}

TEST(DamageCircle, ACopyThatSeesItselfOutsideTakesNoDamageOfItsOwn) {
  CombatFixture f(2, Laggy());
  ASSERT_TRUE(f.Start(kHumans));
  f.Step(10);
  // Bo's copy of Ann stands elsewhere than Ann does on her own peer (copies glide behind the stream): there it
  // has just left the circle, while Ann stays inside it.
  PlayerController& copy = *f.Combatant(1, "Ann");
  copy.isPlayerColliding = true;
  f.Step(120);
  EXPECT_EQ(HealthOf(f, "Ann"), (std::vector<int>{100, 100}));
  EXPECT_EQ(copy.lastDamageDealer, "Ann") << "it still notes where its last damage came from";
}

TEST(DamageCircle, AHitThatCrossesAHealthReportIsNotLostOnAnyPeer) {
  CombatFixture f(2, Laggy());
  ASSERT_TRUE(f.Start(kHumans));
  f.Place(0, "Ann", {-15.0f, -1.5f});
  f.Step(10);
  PlayerController& ann = *f.Combatant(0, "Ann");
  // Ann's peer reports a dead-zone point while Bo's hit is on its way: Bo applied the hit at once, and the
  // report, made before the hit reached Ann's peer, would have set Bo's copy back.
  f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{10}, false});
  f.On(0, [&] {
    ann.temphealthcount = 1.0f;
    ann.DeadZoned();
  });
  ASSERT_EQ(ann.health, 99);
  f.Step(60);
  EXPECT_EQ(HealthOf(f, "Ann"), (std::vector<int>{89, 89}));
}

TEST(DamageCircle, TheDumpShowsTheCircle) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  f.Step(2);
  const nlohmann::ordered_json dump = MatchDump::Describe(f.peer(1));
  ASSERT_TRUE(dump.contains("circle"));
  const auto& circle = dump["circle"];
  const GameMap& map = *f.gm(1).ChosenMap();
  EXPECT_EQ(circle["center"], nlohmann::ordered_json::array({map.circle.center.x, map.circle.center.y}));
  EXPECT_FLOAT_EQ(circle["radius"].get<float>(), map.circle.diameter / 2.0f);
  EXPECT_EQ(circle["stage"], 0);
  EXPECT_EQ(circle["phase"], "waiting");
  EXPECT_FLOAT_EQ(circle["target"]["radius"].get<float>(), map.circle.firstTargetDiameter / 2.0f);
}

}  // namespace
}  // namespace Orvane
