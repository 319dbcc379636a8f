// The combatant's life across peers: invulnerability, damage by weapon id, death detected once on every peer,
// dead-zone damage, health kits, pickups, multikills and the scores the controlling peer writes.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;

// The upper bound for waits on the network, ten seconds at 60 frames per second. It limits
// failures and is not an expected duration.
constexpr int kFrames = 600;
// Ann is on peer 0 and Bo on peer 1, in the order of this list.
const std::vector<std::string> kHumans{"Ann", "Bo"};

// Every peer's copy of `name`'s combatant has `health`.
::testing::AssertionResult HealthEverywhere(CombatFixture& f, const std::string& name, int health) {
  // Stops at the first peer that disagrees and names it in the failure text. A missing combatant
  // is a failure as well, so the check can run while copies are still appearing or being removed.
  // Waits convert the result to bool with an explicit cast.
  for (size_t p = 0; p < f.match.peerCount(); ++p) {
    PlayerController* combatant = f.Combatant(p, name);
    if (!combatant) return ::testing::AssertionFailure() << "peer " << p << " has no combatant of " << name;
    if (combatant->health != health) {
      return ::testing::AssertionFailure() << "peer " << p << " shows " << name << " at " << combatant->health;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PlayerControllerLife, AHitWhileInvulnerableChangesNothingAndTheFirstAfterItCountsInFull) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans, {}, 3.0f));
  ASSERT_TRUE(f.Combatant(0, "Ann")->invulnerable());
  f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{30}, false});
  f.Step(20);
  EXPECT_TRUE(HealthEverywhere(f, "Ann", 100));
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Combatant(p, "Ann")->lastDamageDealer, "") << "peer " << p;

  ASSERT_TRUE(f.StepUntil(
      [&] { return !f.Combatant(0, "Ann")->invulnerable() && !f.Combatant(1, "Ann")->invulnerable(); }, kFrames));
  f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{30}, false});
  ASSERT_TRUE(f.StepUntil([&] { return bool(HealthEverywhere(f, "Ann", 70)); }, kFrames));
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Combatant(p, "Ann")->lastDamageDealer, "Bo") << "peer " << p;
}

// One hit on a combatant with 100 health. With `gun` false, `value` is plain damage. With `gun`
// true it is a weapon id: zero and above index the map's spawnable weapons, and -n means entry n -
// 1 of the characters' starting weapons.
struct WeaponIdCase {
  std::string name;
  int32_t value;
  bool gun;
  int expectedHealth;
};

// Lets GoogleTest print the case's name when it fails; it is found through the namespace of
// WeaponIdCase.
void PrintTo(const WeaponIdCase& c, std::ostream* os) { *os << c.name; }

class PlayerControllerWeaponIds : public ::testing::TestWithParam<WeaponIdCase> {};

// Ann is a Ranger (100 health). The shown map's spawnable weapons are Pistol, SMG, Shotgun, Sniper, Rifle,
// Launcher, Cannon, Railgun; the characters' starting weapons Pistol, SMG, Shotgun, Sniper, Rifle, Launcher.
TEST_P(PlayerControllerWeaponIds, AHitTurnsItsWeaponIdIntoDamage) {
  const WeaponIdCase& c = GetParam();
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), c.value, c.gun});
  f.Step(30);
  EXPECT_TRUE(HealthEverywhere(f, "Ann", c.expectedHealth));
  // A health of 100 doubles as the sign of a lost hit, which must leave the dealer empty. A
  // counted hit that ended at exactly 100 would not fit this check.
  EXPECT_EQ(f.Combatant(0, "Ann")->lastDamageDealer, c.expectedHealth == 100 ? "" : "Bo");
}

// Id 2 is the Shotgun, which takes 30. Id -2 is starting entry 1, the SMG, for 8, and -6 is entry
// 5, the Launcher, for 45. The lists hold 8 and 6 weapons, so 8 and -7 are the first ids past
// their ends. INT32_MIN has no positive counterpart in 32 bits, so simply negating it would
// overflow. The last case ends at 105 because health is not capped at 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerControllerWeaponIds,
    ::testing::Values(WeaponIdCase{"PlainDamage", 25, false, 75}, WeaponIdCase{"SpawnableWeapon2", 2, true, 70},
                      WeaponIdCase{"StartingWeaponOfCharacter1", -2, true, 92},
                      WeaponIdCase{"StartingWeaponOfCharacter6", -6, true, 55},
                      WeaponIdCase{"IdPastTheMapsWeaponsIsLost", 8, true, 100},
                      WeaponIdCase{"IdPastTheCharactersIsLost", -7, true, 100},
                      WeaponIdCase{"LowestIntIsLost", INT32_MIN, true, 100},
                      WeaponIdCase{"NegativeDamageHeals", -5, false, 105}),
    [](const ::testing::TestParamInfo<WeaponIdCase>& info) { return info.param.name; });

TEST(PlayerControllerLife, DamagePastZeroIsDetectedOnceInTheNextFrameOnEveryPeer) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans, {"Rex"}));
  std::vector<std::pair<std::string, std::string>> deaths[2];
  for (size_t p = 0; p < 2; ++p) {
    // The peer index is captured by value because the hook outlives the loop variable, while the
    // list is captured by reference so that the test sees what is added.
    f.gm(p).hooks.someoneKilledSomeone = [&deaths, p](const std::string& dying, const std::string& killer) {
      deaths[p].emplace_back(dying, killer);
    };
  }
  f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{150}, false});

  // Each peer marks the death in the first frame that runs after its copy's health fell to or below 0: Bo's at
  // once, Ann's when the call has reached it (before its frame's step).
  int lowAt[2] = {-1, -1};
  // -1 stands for not seen yet, so each array keeps the first frame in which its condition held.
  int deadAt[2] = {-1, -1};
  for (int frame = 0; frame < kFrames && (deadAt[0] < 0 || deadAt[1] < 0); ++frame) {
    // The state is sampled before the frame is stepped, so a change made by the step of frame n is
    // first seen at n + 1.
    for (size_t p = 0; p < 2; ++p) {
      PlayerController* ann = f.Combatant(p, "Ann");
      if (lowAt[p] < 0 && ann->health <= 0) lowAt[p] = frame;
      if (deadAt[p] < 0 && ann->isDead) deadAt[p] = frame;
    }
    f.Step(1);
  }
  // Bo's own peer runs the call inside Call, so its copy is low at sample 0, and the first step
  // marks the death, seen at sample 1. On Ann's peer the call arrives within a step and that same
  // step marks the death, so low health and death show up in the same sample.
  EXPECT_EQ(lowAt[1], 0);
  EXPECT_EQ(deadAt[1], 1);
  EXPECT_GT(lowAt[0], 0);
  EXPECT_EQ(deadAt[0], lowAt[0]) << "the arrival frame's step marks it";
  for (size_t p = 0; p < 2; ++p) {
    PlayerController* ann = f.Combatant(p, "Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(ann->isDead);
    EXPECT_EQ(ann->health, -50) << "health is not clamped";
    EXPECT_FALSE(ann->object().GetComponent<Engine::BoxCollider2D>()->enabled()) << "the body loses its colliders";
    EXPECT_TRUE(ann->object().GetComponent<Engine::Rigidbody2D>()->isKinematic());
    EXPECT_EQ(ann->curWeapon, nullptr) << "the weapon is destroyed";
  }
  // A second blow on the dead body counts nothing more.
  f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{10}, false});
  // The bodies remain for a while and must be gone on both peers within two seconds. The second
  // blow therefore lands while they may still be there.
  ASSERT_TRUE(f.StepUntil([&] { return !f.Combatant(0, "Ann") && !f.Combatant(1, "Ann"); }, 2 * 60));
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    // Comparing the whole list catches a repeated report as well as a wrong name: one death gives
    // one entry, in spite of the second blow.
    EXPECT_EQ(deaths[p], (std::vector<std::pair<std::string, std::string>>{{"Ann", "Bo"}})) << "peer " << p;
    EXPECT_EQ(f.PropertyOf(p, "Ann", "deaths"), 1) << "peer " << p;
    EXPECT_EQ(f.PropertyOf(p, "Bo", "kills"), 1) << "peer " << p;
    EXPECT_EQ(f.PropertyOf(p, "Ann", "kills"), 0) << "peer " << p;
    // Bo and Rex remain, so a dead combatant must also leave the GameManager's list.
    EXPECT_EQ(f.gm(p).playerControllers.size(), 2u) << "peer " << p;
  }
  // The GameManager's flag concerns the local player, so Ann's death sets it on her peer and not
  // on Bo's.
  EXPECT_TRUE(f.gm(0).dead);
  EXPECT_FALSE(f.gm(1).dead);
}

// A number of zone reports and the health points they must cost.
struct DeadZoneCase {
  int reports;
  int lost;
};

TEST(PlayerControllerLife, DeadZoneDamageIsOnePointOnEveryEleventhReport) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  PlayerController& ann = *f.Combatant(0, "Ann");
  // The points lost are the reports divided by 11, rounded down: 10 cost nothing, 11 and 21 cost
  // 1, 22 cost 2 and 110 cost 10. The pairs 10 and 11, and 21 and 22, sit on either side of a
  // step.
  for (const DeadZoneCase c : {DeadZoneCase{10, 0}, DeadZoneCase{11, 1}, DeadZoneCase{21, 1}, DeadZoneCase{22, 2},
                               DeadZoneCase{110, 10}}) {
    ann.health = 100;
    // The count of reports carries over between calls. Left as it was, the 10 reports of the first
    // case would make the next case lose its point too early.
    ann.temphealthcount = 0.0f;
    f.On(0, [&] {
      for (int i = 0; i < c.reports; ++i) ann.DeadZoned();
    });
    EXPECT_EQ(ann.health, 100 - c.lost) << c.reports << " reports";
  }
  // Zone damage names the victim as its own dealer, which is what makes a death in the zone
  // self-inflicted.
  EXPECT_EQ(ann.lastDamageDealer, "Ann");
}

// Gives every peer a small "SafeZone" box around `safe` (on "Ignore Raycast", so that ground probes do not take
// it for ground); the map's "DeadZone" covers the whole map.
void AddZones(CombatFixture& f, Engine::Vec2 safe) {
  // Each peer simulates its own scene, so the zone and the deadZone switch are needed on each of
  // them.
  for (size_t p = 0; p < f.match.peerCount(); ++p) {
    f.On(p, [&] {
      Engine::Object& zone = f.peer(p).scene().CreateObject("SafeZone");
      zone.SetTag("SafeZone");
      zone.SetLayer(2);
      zone.transform().SetPosition({safe.x, safe.y, 0});
      auto& box = zone.AddComponent<Engine::BoxCollider2D>();
      // Centred on `safe`, the box reaches 3 units to each side. Ann's later place at x = -22 is 7
      // units from the centre at -15 and so clearly outside.
      box.SetSize({6, 6});
      // A trigger reports contact without blocking, so combatants can walk through the box.
      box.SetTrigger(true);
      f.gm(p).deadZone = true;
    });
  }
}

TEST(PlayerControllerLife, LeavingTheSafeZoneCostsHealthAndTheDeathItCausesIsSelfInflicted) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  std::vector<std::pair<std::string, std::string>> deaths;
  f.gm(1).hooks.someoneKilledSomeone = [&](const std::string& dying, const std::string& killer) {
    deaths.emplace_back(dying, killer);
  };
  AddZones(f, {-15, -1.5});
  f.Place(0, "Ann", {-15, -1.5});  // into the safe zone, on a platform of the first map
  f.Place(1, "Bo", {15, -1.5});
  // A full second in which unprotected damage would show. Ann is inside the box, and Bo stands far
  // from it without having entered one.
  f.Step(60);
  EXPECT_TRUE(HealthEverywhere(f, "Bo", 100)) << "Bo never left a safe zone";

  // Ann walks out of her safe zone onto the floor: about one point per eleven physics steps.
  f.Place(0, "Ann", {-22, -7});
  // Waits for the landing, so that the health taken as the starting point is read with Ann already
  // in contact with the floor.
  ASSERT_TRUE(f.StepUntil([&] { return f.Combatant(0, "Ann")->isPlayerColliding; }, 60));
  const int before = f.Combatant(0, "Ann")->health;
  f.Step(66);  // 1.1 s: 55 physics steps
  const int lost = before - f.Combatant(0, "Ann")->health;
  // 55 physics steps at one point per eleven give 5. One point either way is allowed because the
  // count may be part-way to eleven at the start and frames do not line up with physics steps.
  EXPECT_GE(lost, 4);
  EXPECT_LE(lost, 6);
  EXPECT_TRUE(HealthEverywhere(f, "Bo", 100));

  // Sets her health to 1 on both peers, so the next point lost to the zone kills her without a
  // long wait.
  f.Call(0, "Ann", "UpdateOthers", Net::RpcTarget::All, {int32_t{1}});
  ASSERT_TRUE(f.StepUntil([&] { return !f.Combatant(0, "Ann") && !f.Combatant(1, "Ann"); }, 3 * 60));
  f.Step(30);
  // The victim is reported as her own killer. That counts as a death for Ann, but as a kill for
  // neither her nor Bo.
  EXPECT_EQ(deaths, (std::vector<std::pair<std::string, std::string>>{{"Ann", "Ann"}}));
  for (size_t p = 0; p < 2; ++p) {
    EXPECT_EQ(f.PropertyOf(p, "Ann", "deaths"), 1) << "peer " << p;
    EXPECT_EQ(f.PropertyOf(p, "Ann", "kills"), 0) << "peer " << p;
    EXPECT_EQ(f.PropertyOf(p, "Bo", "kills"), 0) << "peer " << p;
  }
}

TEST(PlayerControllerLife, ABotDyingInTheDeadZoneCountsTowardsItsOwnStreakOnTheMaster) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans, {"Rex"}));
  PlayerController& rex = *f.Combatant(0, "Rex");
  // With health 1, the eleven reports below take exactly the one point that brings the bot to 0.
  f.Call(0, "Rex", "UpdateOthers", Net::RpcTarget::All, {int32_t{1}});
  f.Step(5);
  f.On(0, [&] {
    for (int i = 0; i < 11; ++i) rex.DeadZoned();
  });
  // DeadZoned lowers the health; the death itself is marked by the frame that follows.
  f.Step(1);
  EXPECT_TRUE(rex.isDead);
  // The streak counter rises although the killer is the bot itself, while the kills property
  // checked below stays at 0.
  EXPECT_EQ(rex.curMultikill, 1);
  // Waiting for the death to reach Bo's peer shows that the scores have been written, so the zero
  // kills are not just read too early.
  ASSERT_TRUE(f.StepUntil([&] { return f.PropertyOf(1, "Rex", "deaths") == 1; }, kFrames));
  EXPECT_EQ(f.PropertyOf(0, "Rex", "kills"), 0);
  EXPECT_EQ(f.PropertyOf(1, "Rex", "kills"), 0);
}

// Health and kits before one press of the kit key, and what both must be afterwards.
struct HealthKitCase {
  std::string name;
  int health;
  int kits;
  int expectedHealth;
  int expectedKits;
};

void PrintTo(const HealthKitCase& c, std::ostream* os) { *os << c.name; }

class PlayerControllerHealthKits : public ::testing::TestWithParam<HealthKitCase> {};

TEST_P(PlayerControllerHealthKits, AKitClampsToTheMaximumAndThenAddsTwenty) {
  const HealthKitCase& c = GetParam();
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  PlayerController& ann = *f.Combatant(0, "Ann");
  // Sets the starting health on both peers, so that they agree before the kit is used.
  f.Call(0, "Ann", "UpdateOthers", Net::RpcTarget::All, {int32_t{c.health}});
  f.Step(10);
  ann.curHealthCount = c.kits;
  f.controls(0).input.healthKitPressed = true;
  f.Step(1);
  // The kit is taken in the frame of the press, while the new health may need longer to reach Bo's
  // copy and is therefore waited for.
  EXPECT_EQ(ann.curHealthCount, c.expectedKits);
  ASSERT_TRUE(f.StepUntil([&] { return bool(HealthEverywhere(f, "Ann", c.expectedHealth)); }, 60));
  // The two effect children switch on only if a kit was really used; a press with none left must
  // show nothing.
  const bool used = c.kits > 0;
  EXPECT_EQ(ann.transform().GetChild(5)->object().activeSelf(), used);
  EXPECT_EQ(ann.transform().GetChild(6)->object().activeSelf(), used);
  // Two seconds and a few spare frames, after which both effects must have switched themselves
  // off.
  f.Step(2 * 60 + 5);
  EXPECT_FALSE(ann.transform().GetChild(5)->object().activeSelf());
  EXPECT_FALSE(ann.transform().GetChild(6)->object().activeSelf());
  EXPECT_FALSE(f.Combatant(1, "Ann")->transform().GetChild(5)->object().activeSelf()) << "effects stay on the user";
  // Checked again at the end, so a heal that is applied twice or reverted later would be noticed.
  EXPECT_TRUE(HealthEverywhere(f, "Ann", c.expectedHealth));
}

// The health is first cut to the maximum of 100 and then raised by 20, so the result may exceed
// the maximum: 95 becomes 115, 100 becomes 120, and 130 is cut to 100 and also ends at 120. A kit
// used above the maximum can thus cost health.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerControllerHealthKits,
                         ::testing::Values(HealthKitCase{"At95Of100", 95, 1, 115, 0},
                                           HealthKitCase{"AtFullHealth", 100, 2, 120, 1},
                                           HealthKitCase{"AboveTheMaximum", 130, 1, 120, 0},
                                           HealthKitCase{"NoKitLeft", 40, 0, 40, 0}),
                         [](const ::testing::TestParamInfo<HealthKitCase>& info) { return info.param.name; });

TEST(PlayerControllerLife, EveryPowerUpAddsOneKitAndItsGrenadesAndMayRefillTheWeapon) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  for (size_t p = 0; p < 2; ++p) {
    // Stands in for the power-up table: the gift holds the number of grenades and whether the
    // weapon is refilled, and an unknown name gives no gift.
    f.gm(p).combat.powerUp = [](const std::string& name) -> std::optional<PowerUpGift> {
      if (name == "Medkit") return PowerUpGift{};  // defines no kit of its own
      if (name == "GrenadePack") return PowerUpGift{2, false};
      if (name == "AmmoCrate") return PowerUpGift{0, true};
      return std::nullopt;
    };
  }
  PlayerController& ann = *f.Combatant(0, "Ann");
  const int kits = ann.curHealthCount;
  const int grenades = ann.curGrenadeCount;
  for (size_t p = 0; p < 2; ++p) {
    ASSERT_NE(f.WeaponOf(p, "Ann"), nullptr);
    // One round left makes a refill visible, as a full weapon would look the same with or without
    // it.
    f.WeaponOf(p, "Ann")->curAmmo = 1;
  }
  // The master sends each through the service: spawnable power-ups 0, 1, 2, an index past them, and point 0 of
  // the map, which has no fixed power-up.
  for (const auto& [id, point] : {std::pair{0, -1}, std::pair{1, -1}, std::pair{2, -1}, std::pair{3, -1},
                                  std::pair{0, 0}}) {
    // A point of -1 means that the id chooses the power-up; otherwise the map point decides and
    // the id is ignored.
    f.Call(0, "Ann", "ReceivePowerUp", Net::RpcTarget::AllViaServer, {int32_t{id}, int32_t{point}});
  }
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    PlayerController& copy = *f.Combatant(p, "Ann");
    // Five calls give three kits: ids 0 to 2 add one each, while id 3 and point 0 name nothing and
    // add none. The grenades rise by 0 + 2 + 0.
    EXPECT_EQ(copy.curHealthCount, kits + 3) << "peer " << p;
    EXPECT_EQ(copy.curGrenadeCount, grenades + 2) << "peer " << p;
    EXPECT_EQ(f.WeaponOf(p, "Ann")->curAmmo, f.WeaponOf(p, "Ann")->ammo) << "peer " << p << ": refilled";
  }
}

TEST(PlayerControllerLife, AGrabbedWeaponReplacesTheHeldOneAndSetsTheWeaponId) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  PlayerController& ann = *f.Combatant(0, "Ann");
  EXPECT_EQ(ann.originalWeapon, "Pistol");
  EXPECT_EQ(ann.lastWeaponId, 1) << "a starting weapon's hits count as spawnable weapon 1";
  // Point 2 of the first map always offers the Sniper, which is spawnable weapon 3.
  f.Call(0, "Ann", "GrabWeapon", Net::RpcTarget::AllViaServer, {int32_t{0}, int32_t{2}});
  // The id sent was 0, the Pistol, together with point 2. Ending up with the Sniper shows that the
  // point takes precedence over the id.
  f.Step(20);
  for (size_t p = 0; p < 2; ++p) {
    PlayerController& copy = *f.Combatant(p, "Ann");
    EXPECT_EQ(copy.originalWeapon, "Sniper") << "peer " << p;
    EXPECT_EQ(copy.lastWeaponId, 3) << "peer " << p;
    ASSERT_NE(f.WeaponOf(p, "Ann"), nullptr);
    // The owner must be the same peer's copy of Ann, as each peer builds its own weapon.
    EXPECT_EQ(f.WeaponOf(p, "Ann")->owner, &copy);
    // If the old weapon were not removed, the holder would have three children.
    EXPECT_EQ(copy.weaponHandler->childCount(), 2) << "the hand and the one weapon";
  }
  // Without a point, the id indexes the spawnable weapons from 0, so 4 is the Rifle.
  f.Call(0, "Ann", "GrabWeapon", Net::RpcTarget::AllViaServer, {int32_t{4}, int32_t{-1}});
  f.Step(20);
  EXPECT_EQ(ann.originalWeapon, "Rifle");
  EXPECT_EQ(ann.lastWeaponId, 4);
  // Only the master hands out items: the same call from Bo's peer changes nothing anywhere.
  f.Call(1, "Ann", "GrabWeapon", Net::RpcTarget::AllViaServer, {int32_t{0}, int32_t{-1}});
  f.Call(1, "Ann", "ReceivePowerUp", Net::RpcTarget::AllViaServer, {int32_t{0}, int32_t{-1}});
  // Read before the frames in which Bo's calls could arrive, so a kit added by them would show as
  // a difference.
  const int kits = ann.curHealthCount;
  f.Step(20);
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Combatant(p, "Ann")->originalWeapon, "Rifle") << "peer " << p;
  EXPECT_EQ(ann.curHealthCount, kits);
}

TEST(PlayerControllerLife, AStreakIsCountedOnTheKillersPeerWithTheTableIndexClamped) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  for (size_t p = 0; p < 2; ++p) {
    f.gm(p).multiKillMessages = {{true, "", 0}, {true, "Double", 10}, {true, "Triple", 100}};
  }
  // Ann's peer sees Bo's copy die at Ann's hand seven times in the streak window: bonuses of entries 1, 2, 2,
  // 2, 2, 2.
  PlayerController& bosCopy = *f.Combatant(0, "Bo");
  f.On(0, [&] {
    for (int kill = 0; kill < 7; ++kill) bosCopy.Die("Ann");
  });
  EXPECT_EQ(f.Combatant(0, "Ann")->curMultikill, 7);
  ASSERT_TRUE(f.StepUntil([&] { return f.PropertyOf(1, "Ann", "otherScore") == 510; }, kFrames));
  EXPECT_EQ(f.PropertyOf(0, "Ann", "otherScore"), 510);
  EXPECT_EQ(f.Combatant(1, "Ann")->curMultikill, 0) << "another peer does not count Ann's streak";

  ASSERT_TRUE(f.StepUntil([&] { return f.Combatant(0, "Ann")->curMultikill == 0; },
                          static_cast<int>(f.gm(0).multikillDuration * 60) + 10));
}

}  // namespace
}  // namespace Orvane
