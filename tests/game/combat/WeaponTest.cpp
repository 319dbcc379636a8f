// The gun: the even fan, the fire-rate gauge (rateOfFire 0 never fires again), one dry click per pull, the
// encrypted "Shoot" that spends a round on every peer, the kickback and its recovery, and a shot fired from
// the shooter's position and aim as the call carries them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Projectile.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/session/MatchProtocol.h"
#include "game/session/StoredKeys.h"
#include "net/wire/MessageCodec.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

// One fan to check: angles holds the expected degrees in launch order and needs exactly count
// entries, since the test indexes it by projectile.
struct FanCase {
  int count;
  float spread;
  std::vector<float> angles;
};

// The expected angles are centred on 0 and lie 2 x spread / count apart. Two projectiles at spread
// 10 are 10 degrees apart, so -5 and 5; three are 6.6667 apart, so -6.6667, 0 and 6.6667. A single
// one flies straight whatever the spread, and spread 0 puts all on one line.
TEST(WeaponFan, IsEvenWithOneProjectileStraightAndNoRandomness) {
  for (const FanCase& c : {FanCase{1, 10.0f, {0.0f}}, FanCase{1, 45.0f, {0.0f}}, FanCase{2, 10.0f, {-5.0f, 5.0f}},
                           FanCase{3, 10.0f, {-6.6667f, 0.0f, 6.6667f}}, FanCase{4, 0.0f, {0, 0, 0, 0}}}) {
    for (int i = 0; i < c.count; ++i) {
      EXPECT_NEAR(Weapon::FanAngle(i, c.count, c.spread), c.angles[static_cast<size_t>(i)], 1e-3f)
          << c.count << " projectiles, spread " << c.spread << ", projectile " << i;
    }
  }
}

// Two peers share a match. The members ann and weapon are the instances on peer 0, where Ann is
// controlled; peer 1 holds copies, which tests fetch by index to see what arrived there.
class WeaponOnAPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Start({"Ann", "Bo"}));
    ann = f.Combatant(0, "Ann");
    // On the first map's floor, left of the low wall, facing right at a point to her right.
    f.Place(0, "Ann", {-12.0f, -7.0f});
    f.Place(1, "Bo", {15.0f, -1.5f});
    // The aim is level with her body, so the weapon points along the x axis. A later test looks
    // for this x of -2 on the other peer.
    f.controls(0).input.aimPoint = Engine::Vec2(-2.0f, -7.0f);
    // Half a second for both placements to settle before the weapon is read.
    f.Step(30);
    weapon = ann->curWeapon;
    ASSERT_NE(weapon, nullptr);
  }
  // Counts the Shoot calls for Ann that ran on the given peer, so a shot still on its way to peer
  // 1 is not yet in its count.
  int ShotsOn(size_t peer) { return f.CallsOf(peer, "Ann", MatchProtocol::kShoot); }

  CombatFixture f{2};
  PlayerController* ann = nullptr;
  Weapon* weapon = nullptr;
};

// One shot comes at once, then 59 frames at 6 a second refill the gauge 59 / 60 x 6 = 5.9 times,
// giving 6 or 7 in all. The tolerance of 1 covers the rounding to whole frames.
TEST_F(WeaponOnAPeer, TheFirstShotIsImmediateAndAHeldTriggerFiresAboutRateOfFireTimesASecond) {
  weapon->rateOfFire = 6.0f;
  f.controls(0).input.shootingplayer = true;
  f.Step(1);
  EXPECT_EQ(ShotsOn(0), 1) << "the gauge starts full";
  EXPECT_EQ(weapon->curFR, 0.0f);
  f.Step(59);
  EXPECT_NEAR(ShotsOn(0), 7, 1) << "6 per second, in whole frames";
  // Released before the peers are compared, so that no new call goes out while peer 1 catches up.
  f.controls(0).input.shootingplayer = false;
  ASSERT_TRUE(f.StepUntil([&] { return ShotsOn(1) == ShotsOn(0); }, 60));
  EXPECT_EQ(weapon->curAmmo, weapon->ammo - ShotsOn(0)) << "a round per call";
  EXPECT_EQ(f.WeaponOf(1, "Ann")->curAmmo, weapon->curAmmo) << "every peer counts the rounds";
}

// The first shot passes because the gauge starts full. It then stands at 0 and gains nothing per
// frame, with the trigger held or pulled anew.
TEST_F(WeaponOnAPeer, ARateOfFireOfZeroNeverFiresAfterTheFirstShot) {
  weapon->rateOfFire = 0.0f;
  f.controls(0).input.shootingplayer = true;
  f.Step(180);
  EXPECT_EQ(ShotsOn(0), 1);
  f.controls(0).input.shootingplayer = false;
  f.Step(5);
  f.controls(0).input.shootingplayer = true;
  f.Step(60);
  EXPECT_EQ(ShotsOn(0), 1) << "a new pull does not refill the gauge either";
}

TEST_F(WeaponOnAPeer, AnEmptyWeaponClicksOncePerPullAndSendsNothing) {
  // The click is counted through the audio's play count, which needs the sound setting on.
  f.peer(0).prefs().SetInt(StoredKeys::kSound, 1);
  // At 10 a second the gauge fills in 6 frames, so the 10 frames after each new pull are enough
  // for a click to come.
  weapon->rateOfFire = 10.0f;
  weapon->curAmmo = 0;
  const int before = f.peer(0).audio().playedCount();
  f.controls(0).input.shootingplayer = true;
  f.Step(60);
  EXPECT_EQ(f.peer(0).audio().playedCount(), before + 1) << "one click for the pull, silence while held";
  EXPECT_TRUE(weapon->doneDrySound);
  f.controls(0).input.shootingplayer = false;
  // A single frame with the trigger up clears the flag, which is what makes the next pull click
  // again.
  f.Step(1);
  EXPECT_FALSE(weapon->doneDrySound);
  f.controls(0).input.shootingplayer = true;
  f.Step(10);
  EXPECT_EQ(f.peer(0).audio().playedCount(), before + 2) << "pulled again, it clicks again";
  // Extra frames let a wrongly sent call reach peer 1 before the counts are compared with 0.
  f.Step(10);
  EXPECT_EQ(ShotsOn(0), 0);
  EXPECT_EQ(ShotsOn(1), 0);

  // With the sound off the pull still counts as clicked.
  f.peer(0).prefs().SetInt(StoredKeys::kSound, 0);
  f.controls(0).input.shootingplayer = false;
  f.Step(1);
  f.controls(0).input.shootingplayer = true;
  f.Step(10);
  EXPECT_EQ(f.peer(0).audio().playedCount(), before + 2);
  EXPECT_TRUE(weapon->doneDrySound);
}

TEST_F(WeaponOnAPeer, ACopyNeverDecidesAShotAndThePauseMenuHoldsTheTrigger) {
  Weapon& copy = *f.WeaponOf(1, "Ann");
  PlayerController& annOnBo = *f.Combatant(1, "Ann");
  // Set directly on Bo's copy of Ann, as if she were shooting there. A gauge still at 1 shows that
  // the copy neither fired nor ran its timer.
  annOnBo.shooting = true;
  f.Step(30);
  EXPECT_EQ(copy.curFR, 1.0f) << "the gauge runs only where the shooter is controlled";
  EXPECT_EQ(ShotsOn(1), 0);

  // The callback captures this flag by reference, so changing it below closes the menu. The
  // trigger stays held throughout, and the shot follows in the first frame after that.
  bool menu = true;
  f.gm(0).combat.isMenuShown = [&] { return menu; };
  f.controls(0).input.shootingplayer = true;
  f.Step(30);
  EXPECT_EQ(ShotsOn(0), 0);
  menu = false;
  f.Step(1);
  EXPECT_EQ(ShotsOn(0), 1);
}

TEST_F(WeaponOnAPeer, ShootGoesOutSealedWithTheAimAndTheBodysPosition) {
  std::vector<std::string> clearMethods;
  int sealed = 0;
  // The hook only watches: it returns true on every path, so the packets still arrive. Packets to
  // the server alone are decoded, as DecodeClient reads client messages. Plain calls are noted by
  // method and sealed ones counted, which shows that Shoot went out sealed and never in the clear.
  f.harness.network().SetPacketHook([&](Net::LoopbackPacket& packet) {
    if (!packet.toServer) return true;
    const auto message = Net::MessageCodec::DecodeClient(packet.bytes);
    if (!message) return true;
    if (const auto* rpc = std::get_if<Net::Msg::Rpc>(&message.Value())) clearMethods.push_back(rpc->method);
    if (std::holds_alternative<Net::Msg::SealedRpc>(message.Value())) ++sealed;
    return true;
  });
  f.controls(0).input.shootingplayer = true;
  // The trigger is held for one frame only, so exactly one sealed call is expected.
  f.Step(1);
  f.controls(0).input.shootingplayer = false;
  f.Step(20);
  EXPECT_EQ(sealed, 1);
  EXPECT_EQ(std::count(clearMethods.begin(), clearMethods.end(), MatchProtocol::kShoot), 0);
  EXPECT_EQ(ShotsOn(1), 1);
  PlayerController& annOnBo = *f.Combatant(1, "Ann");
  EXPECT_NEAR(annOnBo.nMousePos.x, -2.0f, 1e-4f);
  EXPECT_NEAR(annOnBo.moveTo.x, PositionOf(*ann).x, 0.05f);
}

TEST_F(WeaponOnAPeer, AShotKicksTheWeaponBackAlongItsAxisAndItComesBack) {
  weapon->kickbackAmount = 0.3f;
  // Called directly, so neither the trigger nor the gauge plays a part and the kickback can be
  // read before any frame has passed.
  f.On(0, [&] { weapon->Shoot(); });
  EXPECT_FLOAT_EQ(weapon->transform().localPosition().x, -0.3f);
  f.Step(1);
  const float afterOne = weapon->transform().localPosition().x;
  // One frame covers 16 / 60 of the way back, leaving -0.3 x 0.7333 = -0.22. After 30 more frames
  // less than 0.0001 of the kick remains.
  EXPECT_NEAR(afterOne, -0.3f * (1.0f - 16.0f / 60.0f), 1e-4f) << "a share of frame time x 16 of the way";
  f.Step(30);
  EXPECT_NEAR(weapon->transform().localPosition().x, 0.0f, 1e-3f);
}

TEST_F(WeaponOnAPeer, OneShotLaunchesItsProjectilesInTheFanFromTheMuzzleWithTheShootersWeaponId) {
  weapon->numberOfProjectilesPerShot = 3;
  weapon->spread = 10.0f;
  // Muzzle and axis are read before the shot, because the kickback moves the weapon and its muzzle
  // with it.
  const Engine::Vec3 muzzle = weapon->shootPoint->position();
  const float axis = Engine::Mathf::EulerZ(weapon->transform().rotation());
  std::vector<float> angles;
  // The projectiles are examined in the same call as the shot, before a frame moves them, so their
  // distance from the muzzle can be compared with exactly 0.
  f.On(0, [&] {
    weapon->Shoot();
    for (Projectile* projectile : f.peer(0).scene().FindObjectsOfType<Projectile>()) {
      EXPECT_EQ(glm::length(projectile->transform().position() - muzzle), 0.0f);
      EXPECT_EQ(projectile->weaponId, ann->lastWeaponId);
      EXPECT_EQ(projectile->ownerName, "Ann");
      EXPECT_TRUE(projectile->thisIsMine);
      EXPECT_EQ(projectile->xDir, 1);
      EXPECT_EQ(projectile->curSpeed, weapon->projectileSpeed);
      angles.push_back(Engine::Mathf::EulerZ(projectile->transform().rotation()) - axis);
    }
  });
  ASSERT_EQ(angles.size(), 3u);
  // Sorted because the order in which the scene finds the projectiles need not be their order in
  // the fan.
  std::sort(angles.begin(), angles.end());
  EXPECT_NEAR(angles[0], -6.6667f, 1e-2f);
  EXPECT_NEAR(angles[1], 0.0f, 1e-2f);
  EXPECT_NEAR(angles[2], 6.6667f, 1e-2f);
}

}  // namespace
}  // namespace Orvane
