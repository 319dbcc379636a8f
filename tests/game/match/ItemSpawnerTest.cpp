// Item spawning and pickups over the loopback: every point spawns as the match starts, an untouched pickup is
// not duplicated, a taken one returns an interval later, a fixed point always offers its item, two combatants
// on one pickup get one item, a new master goes on with the published schedule (and adopts the pickups the old
// one left), a touch only another peer sees hides the item there alone, and pickups or times that did not come
// from the master change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/log/LogCapture.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/ItemPickup.h"
#include "game/match/ItemSpawner.h"
#include "game/match/MatchDump.h"
#include "game/match/PowerUpPickup.h"
#include "game/match/WeaponPickup.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"

namespace Orvane {
namespace {

namespace P = MatchProtocol;
using Testing::CombatFixture;

const std::vector<std::string> kHumans{"Ann", "Bo"};
// The first map (Foundry): weapon point 2 always offers the Sniper; point 1 offers any weapon.
constexpr int kFixedPoint = 2;
constexpr int kOpenPoint = 1;

// The list can still hold pickups whose destruction has been requested, so the two helpers below
// filter on destroyRequested() themselves.
std::vector<ItemPickup*> Pickups(CombatFixture& f, size_t peer) {
  return f.peer(peer).scene().FindObjectsOfType<ItemPickup>();
}

// The live weapon pickups (or power-up pickups) at each point, as peer `peer` sees them.
std::map<int, int> CountByPoint(CombatFixture& f, size_t peer, bool weapons) {
  // A point without a live pickup has no entry at all, rather than an entry of zero, and a caller
  // has to treat a missing key as none.
  std::map<int, int> counts;
  for (ItemPickup* pickup : Pickups(f, peer)) {
    // Weapon points and power-up points are both numbered from 0, so the two kinds are counted
    // apart. Counted together, a weapon and a power-up at their own point 0 would look like a
    // duplicate.
    const bool weapon = dynamic_cast<WeaponPickup*>(pickup) != nullptr;
    if (weapon == weapons && !pickup->object().destroyRequested()) ++counts[pickup->point()];
  }
  return counts;
}

// Returns the first live match, or null when the point is empty, which the tests use as the sign
// that a pickup was taken. It does not notice a second pickup at the same point; CountByPoint is
// there for that.
ItemPickup* WeaponPickupAt(CombatFixture& f, size_t peer, int point) {
  for (ItemPickup* pickup : Pickups(f, peer)) {
    if (dynamic_cast<WeaponPickup*>(pickup) && pickup->point() == point && !pickup->object().destroyRequested()) {
      return pickup;
    }
  }
  return nullptr;
}

ItemSpawner& Spawner(CombatFixture& f, size_t peer) { return *f.gm(peer).itemSpawner; }
double Now(CombatFixture& f, size_t peer) { return f.peer(peer).net().ServerTime(); }
// The position comes from peer 0's map whichever peer the caller is about to move, so peer 0 must
// still be in the match.
Engine::Vec2 PointOf(CombatFixture& f, int weaponPoint) {
  return Engine::Vec2(f.gm(0).ChosenMap()->weaponSpawnPoints[static_cast<size_t>(weaponPoint)].point->position());
}

// Every weapon and power-up point of the shown map holds exactly one pickup on every peer.
::testing::AssertionResult OnePickupPerPoint(CombatFixture& f) {
  const GameMap& map = *f.gm(0).ChosenMap();
  for (size_t p = 0; p < f.match.peerCount(); ++p) {
    for (const bool weapons : {true, false}) {
      const std::map<int, int> counts = CountByPoint(f, p, weapons);
      const size_t points = weapons ? map.weaponSpawnPoints.size() : map.powerUpSpawnPoints.size();
      // Walking the map's points rather than the counted ones makes an empty point fail too: it
      // has no entry in the counts and is taken as 0.
      for (size_t i = 0; i < points; ++i) {
        const auto found = counts.find(static_cast<int>(i));
        const int count = found == counts.end() ? 0 : found->second;
        if (count != 1) {
          return ::testing::AssertionFailure() << "peer " << p << ": " << count << (weapons ? " weapon" : " power-up")
                                               << " pickups at point " << i;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ItemSpawner, EveryPointSpawnsAsTheMatchStartsAndThePublishedScheduleIsMirrored) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  // AssertionResult converts to bool only explicitly, hence the cast. Waiting here, instead of
  // asserting at once, leaves time for the master's pickups to reach the other peer.
  ASSERT_TRUE(f.StepUntil([&] { return bool(OnePickupPerPoint(f)); }, 60));
  const GameMap& map = *f.gm(0).ChosenMap();
  // Read from Bo's client, so the times checked below have travelled from the master through the
  // room.
  const Net::Hashtable& room = f.peer(1).net().client().RoomProperties();
  for (size_t i = 0; i < map.weaponSpawnPoints.size(); ++i) {
    const SharedValue<double> published = P::ReadNextWeaponSpawn(room, static_cast<int>(i));
    ASSERT_TRUE(published) << i;
    // A few steps have passed since the point was armed, so slightly less than a full interval is
    // left; the tolerance covers that.
    EXPECT_NEAR(*published - Now(f, 1), Spawner(f, 0).weaponSpawnTime, 0.5) << "due again an interval later";
    // Exact equality is intended: a peer takes over the published number as it is and does not
    // work out a time of its own.
    EXPECT_EQ(Spawner(f, 1).nextWeaponSpawnIn[i], *published) << "every peer mirrors it";
    EXPECT_EQ(Spawner(f, 0).nextWeaponSpawnIn[i], *published);
  }
  for (size_t i = 0; i < map.powerUpSpawnPoints.size(); ++i) {
    const SharedValue<double> published = P::ReadNextPowerUpSpawn(room, static_cast<int>(i));
    ASSERT_TRUE(published) << i;
    EXPECT_EQ(Spawner(f, 1).nextPowerUpSpawnIn[i], *published);
  }
  for (ItemPickup* pickup : Pickups(f, 1)) {
    EXPECT_TRUE(pickup->usable());
    EXPECT_TRUE(pickup->allowPickup);
    EXPECT_TRUE(pickup->object().CompareTag("Pickup"));
    EXPECT_TRUE(pickup->itemGraphic->object().activeSelf()) << "the item shows while it can be taken";
    EXPECT_FALSE(pickup->object().GetComponent<NetworkView>()->IsMine()) << "the master's, not Bo's";
  }
}

TEST(ItemSpawner, AnUntouchedPickupIsNotDuplicatedWhenItsPointComesDueAgain) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  ASSERT_TRUE(f.StepUntil([&] { return bool(OnePickupPerPoint(f)); }, 60));
  // The view id tells a pickup that was kept from one that was destroyed and replaced, which a
  // count of one per point could not show.
  const int32_t viewId = WeaponPickupAt(f, 1, kOpenPoint)->object().GetComponent<NetworkView>()->viewId;
  // Taken from the master and then awaited on Bo's peer: once his mirrored time exceeds it, the
  // point has come due and the new time has arrived.
  const double due = Spawner(f, 0).nextWeaponSpawnIn[kOpenPoint];
  // The point comes due after the interval: the spawner re-arms it and keeps the pickup it has.
  ASSERT_TRUE(f.StepUntil([&] { return Spawner(f, 1).nextWeaponSpawnIn[kOpenPoint] > due; }, 12 * 60));
  EXPECT_NEAR(Spawner(f, 1).nextWeaponSpawnIn[kOpenPoint] - due, Spawner(f, 0).weaponSpawnTime, 0.1);
  // A pickup wrongly added as the point was re-armed would need a moment to reach both peers;
  // these steps let it show up in the count.
  f.Step(10);
  EXPECT_TRUE(OnePickupPerPoint(f));
  EXPECT_EQ(WeaponPickupAt(f, 1, kOpenPoint)->object().GetComponent<NetworkView>()->viewId, viewId);
}

TEST(ItemSpawner, AFixedPointAlwaysOffersItsItemAndATakenOneReturnsAnIntervalLater) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  ASSERT_TRUE(f.StepUntil([&] { return bool(OnePickupPerPoint(f)); }, 60));
  // The reference is good only while the pickup exists, so everything read through it comes before
  // Ann takes the item.
  ItemPickup& sniper = *WeaponPickupAt(f, 1, kFixedPoint);
  // The item follows from the fixed point, not from the random index that is sent along with it.
  EXPECT_EQ(sniper.itemHandled, "Sniper");
  EXPECT_EQ(sniper.fixedPoint(), kFixedPoint);
  EXPECT_GE(sniper.itemIndex(), 0) << "a random index is still chosen and sent";
  EXPECT_LT(sniper.itemIndex(), 6);

  // Ann is moved on her own peer, which is also the master, so this touch counts. The wait covers
  // both peers because the removal has to reach Bo's as well.
  f.Place(0, "Ann", PointOf(f, kFixedPoint));
  ASSERT_TRUE(f.StepUntil([&] { return !WeaponPickupAt(f, 0, kFixedPoint) && !WeaponPickupAt(f, 1, kFixedPoint); },
                          60));
  // Read once both peers have seen the pickup go, so it lies slightly after the actual taking; the
  // tolerances below allow for that.
  const double takenAt = Now(f, 0);
  ASSERT_TRUE(f.StepUntil([&] { return f.Combatant(1, "Ann")->originalWeapon == "Sniper"; }, 60));
  EXPECT_EQ(f.Combatant(0, "Ann")->originalWeapon, "Sniper");
  EXPECT_EQ(f.Combatant(0, "Ann")->lastWeaponId, 3);
  for (size_t p = 0; p < 2; ++p) {
    // Taking an item restarts the point's interval from that moment, and both peers must hold the
    // new time.
    EXPECT_NEAR(Spawner(f, p).nextWeaponSpawnIn[kFixedPoint] - takenAt, Spawner(f, 0).weaponSpawnTime, 0.2)
        << "peer " << p << ": due an interval after the pickup";
  }
  // Ann steps away; the point fills again when it is due, with the Sniper.
  f.Place(0, "Ann", {0.0f, 2.0f});
  ASSERT_TRUE(f.StepUntil([&] { return WeaponPickupAt(f, 1, kFixedPoint) != nullptr; }, 12 * 60));
  EXPECT_NEAR(Now(f, 0) - takenAt, Spawner(f, 0).weaponSpawnTime, 0.3);
  EXPECT_EQ(WeaponPickupAt(f, 1, kFixedPoint)->itemHandled, "Sniper");
}

TEST(ItemSpawner, TwoCombatantsOnOnePickupGetOneItem) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  ASSERT_TRUE(f.StepUntil([&] { return bool(OnePickupPerPoint(f)); }, 60));
  const double due = Spawner(f, 0).nextWeaponSpawnIn[kFixedPoint];
  // On the master both arrive in the same step.
  f.Place(0, "Ann", PointOf(f, kFixedPoint));
  f.Place(0, "Bo", PointOf(f, kFixedPoint));
  f.Place(1, "Bo", PointOf(f, kFixedPoint));
  ASSERT_TRUE(f.StepUntil([&] { return !WeaponPickupAt(f, 0, kFixedPoint) && !WeaponPickupAt(f, 1, kFixedPoint); },
                          60));
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) {
    const int snipers =
        (f.Combatant(p, "Ann")->originalWeapon == "Sniper") + (f.Combatant(p, "Bo")->originalWeapon == "Sniper");
    EXPECT_EQ(snipers, 1) << "peer " << p;
    EXPECT_EQ(f.Combatant(p, "Ann")->originalWeapon, f.Combatant(0, "Ann")->originalWeapon) << "peer " << p;
    EXPECT_GT(Spawner(f, p).nextWeaponSpawnIn[kFixedPoint], due) << "peer " << p;
  }
}

TEST(ItemSpawner, ANewMasterGoesOnWithThePublishedScheduleAndKeepsThePickupsItFinds) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  ASSERT_TRUE(f.StepUntil([&] { return bool(OnePickupPerPoint(f)); }, 60));
  // Ann takes the fixed point's Sniper, then her peer leaves the room: Bo's peer becomes the master.
  f.Place(0, "Ann", PointOf(f, kFixedPoint));
  ASSERT_TRUE(f.StepUntil([&] { return !WeaponPickupAt(f, 1, kFixedPoint); }, 60));
  // Read from Bo's mirror while Ann's peer is still the master, so the checks after the switch
  // compare against a time he did not set himself.
  const double due = Spawner(f, 1).nextWeaponSpawnIn[kFixedPoint];
  f.Place(0, "Ann", {0.0f, 2.0f});
  f.Step(5);
  // From here on the test looks at peer 1 alone. OnePickupPerPoint would also go through peer 0,
  // which has left the room, so the counts are taken with CountByPoint.
  f.On(0, [&] { f.peer(0).net().client().LeaveRoom(); });
  ASSERT_TRUE(f.StepUntil([&] { return f.peer(1).net().client().IsMaster(); }, 120));
  // Becoming the master must not restart the interval of a point that is already scheduled.
  EXPECT_EQ(Spawner(f, 1).nextWeaponSpawnIn[kFixedPoint], due);
  EXPECT_GT(due, Now(f, 1) + 1.0) << "not due yet";

  // The points whose pickups Ann's peer left come due first: Bo's peer keeps them rather than adding its own.
  const double orphansDue = Spawner(f, 1).nextWeaponSpawnIn[kOpenPoint];
  ASSERT_TRUE(f.StepUntil([&] { return Spawner(f, 1).nextWeaponSpawnIn[kOpenPoint] > orphansDue; }, 12 * 60));
  EXPECT_EQ(CountByPoint(f, 1, true)[kOpenPoint], 1);
  EXPECT_FALSE(WeaponPickupAt(f, 1, kFixedPoint)) << "nothing before the published time";

  ASSERT_TRUE(f.StepUntil([&] { return WeaponPickupAt(f, 1, kFixedPoint) != nullptr; }, 12 * 60));
  EXPECT_NEAR(Now(f, 1), due, 0.05) << "spawned when the old master said";
  ItemPickup& fresh = *WeaponPickupAt(f, 1, kFixedPoint);
  // Ownership separates this pickup from those left behind, which Ann's peer created.
  EXPECT_TRUE(fresh.object().GetComponent<NetworkView>()->IsMine()) << "the new master's own";
  EXPECT_TRUE(fresh.usable());
  const SharedValue<double> published =
      P::ReadNextWeaponSpawn(f.peer(1).net().client().RoomProperties(), kFixedPoint);
  ASSERT_TRUE(published);
  EXPECT_NEAR(*published - due, Spawner(f, 1).weaponSpawnTime, 0.05) << "and publishes the next time itself";
  // Empty points have no entry here, so this loop rules out duplicates, not gaps.
  for (const auto& [point, count] : CountByPoint(f, 1, true)) EXPECT_EQ(count, 1) << "point " << point;
}

TEST(ItemSpawner, ATouchOnlyAnotherPeerSeesHidesTheItemThereAlone) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  ASSERT_TRUE(f.StepUntil([&] { return bool(OnePickupPerPoint(f)); }, 60));
  // Bo's peer sees Ann's copy on the pickup (a teleport of the copy there alone); Ann herself is elsewhere.
  f.Place(1, "Ann", PointOf(f, kFixedPoint));
  f.Step(2);
  // allowPickup is each peer's own state: the touch clears it on Bo's peer, while the master's
  // pickup stays available.
  EXPECT_FALSE(WeaponPickupAt(f, 1, kFixedPoint)->allowPickup);
  EXPECT_FALSE(WeaponPickupAt(f, 1, kFixedPoint)->itemGraphic->object().activeSelf());
  EXPECT_TRUE(WeaponPickupAt(f, 0, kFixedPoint)->allowPickup);
  f.Step(30);
  ASSERT_NE(WeaponPickupAt(f, 0, kFixedPoint), nullptr) << "it goes on existing";
  ASSERT_NE(WeaponPickupAt(f, 1, kFixedPoint), nullptr);
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Combatant(p, "Ann")->originalWeapon, "Pistol") << "peer " << p;
}

TEST(ItemSpawner, APickupThatDidNotComeFromTheMasterGivesNothing) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  f.Step(5);
  const Engine::Vec2 spot{-4.0f, 2.5f};
  Base::LogCapture log(f.peer(0).log());
  // Bo's peer makes a pickup of its own at a free spot, as only the master may.
  f.On(1, [&] {
    f.peer(1).net().Instantiate("WeaponPickup", {spot, 0.0f}, Engine::Quat(1, 0, 0, 0),
                                {int32_t{3}, int32_t{-1}, int32_t{0}});
  });
  f.Step(10);
  int foreign = 0;
  for (size_t p = 0; p < 2; ++p) {
    for (ItemPickup* pickup : Pickups(f, p)) {
      if (pickup->object().GetComponent<NetworkView>()->ownerActor() != f.peer(1).net().client().LocalActor()) continue;
      ++foreign;
      EXPECT_FALSE(pickup->usable()) << "peer " << p;
      EXPECT_FALSE(pickup->itemGraphic->object().activeSelf()) << "peer " << p;
    }
  }
  EXPECT_EQ(foreign, 2);
  EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [](const std::string& line) {
    return line.find("not created by the master") != std::string::npos;
  }));
  f.Place(0, "Ann", spot);
  f.Step(30);
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Combatant(p, "Ann")->originalWeapon, "Pistol") << "peer " << p;
}

TEST(ItemSpawner, SpawnTimesThatAreNotTimesAreIgnored) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  ASSERT_TRUE(f.StepUntil([&] { return bool(OnePickupPerPoint(f)); }, 60));
  ItemSpawner& spawner = Spawner(f, 1);
  // Copies, not references, so that the comparison after the update has the old values to go by.
  const std::vector<double> weapons = spawner.nextWeaponSpawnIn;
  const std::vector<double> powerUps = spawner.nextPowerUpSpawnIn;
  Base::LogCapture log(f.peer(1).log());
  f.On(1, [&] {
    // The handler is called directly, which leaves the room's real properties alone. Four entries
    // carry values that are no usable time; the fifth has a plain number but names point 99. Four
    // log lines are expected for the five.
    spawner.OnRoomPropertiesUpdate({{"NextWeaponSpawn0", Net::Value(std::numeric_limits<double>::quiet_NaN())},
                                    {"NextWeaponSpawn1", Net::Value(std::string("soon"))},
                                    {"NextWeaponSpawn2", Net::Value(-4.0)},
                                    {"NextPowerUpSpawn0", Net::Value(std::numeric_limits<double>::infinity())},
                                    {"NextPowerUpSpawn99", Net::Value(3.0)}});
  });
  EXPECT_EQ(spawner.nextWeaponSpawnIn, weapons);
  // Vector equality compares the length too, so the entry for point 99 must not have made the list
  // grow.
  EXPECT_EQ(spawner.nextPowerUpSpawnIn, powerUps);
  // rfind with position 0 matches at the start of the line only, so this counts the lines that
  // begin with the message.
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& line) { return line.rfind("Ignored a spawn time", 0) == 0; }),
            4);
  f.Step(10);
  EXPECT_TRUE(OnePickupPerPoint(f));
}

TEST(ItemSpawner, TheDumpShowsThePickupsAndTheSchedule) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start(kHumans));
  ASSERT_TRUE(f.StepUntil([&] { return bool(OnePickupPerPoint(f)); }, 60));
  // Bo's peer is described, so the dump has to be complete on a peer that is not the master.
  const nlohmann::ordered_json dump = MatchDump::Describe(f.peer(1));
  const GameMap& map = *f.gm(1).ChosenMap();
  ASSERT_EQ(dump["pickups"].size(), map.weaponSpawnPoints.size() + map.powerUpSpawnPoints.size());
  bool sawSniper = false;
  for (const auto& pickup : dump["pickups"]) {
    EXPECT_TRUE(pickup["kind"] == "weapon" || pickup["kind"] == "powerUp");
    EXPECT_TRUE(pickup["available"].get<bool>());
    // The kind is checked along with the point because a power-up point can have the same number.
    if (pickup["kind"] == "weapon" && pickup["point"] == kFixedPoint) {
      sawSniper = true;
      EXPECT_EQ(pickup["item"], "Sniper");
      EXPECT_TRUE(pickup["fixed"].get<bool>());
      const Engine::Vec2 at = PointOf(f, kFixedPoint);
      // The numbers are compared exactly, so the dump must give the position unrounded, and the
      // pickup must lie right on its point.
      EXPECT_EQ(pickup["position"], nlohmann::ordered_json::array({at.x, at.y}));
    }
  }
  // Makes sure the loop did meet the fixed point; otherwise the checks inside it would be skipped
  // unnoticed.
  EXPECT_TRUE(sawSniper);
  ASSERT_EQ(dump["itemSchedule"]["weaponsDueIn"].size(), map.weaponSpawnPoints.size());
  // The dump gives the time left, not the server time at which the point is due: just after the
  // first spawn that is close to the whole interval of ten seconds.
  EXPECT_NEAR(dump["itemSchedule"]["weaponsDueIn"][0].get<double>(), 10.0, 0.5);
}

}  // namespace
}  // namespace Orvane
