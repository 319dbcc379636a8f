// Whole fights between two peers on a link of 50 ms ± 20 ms each way with 5 % of state packets lost, through
// the real controls: Bo holds his trigger on Ann until she dies, and Ann throws a grenade between Bo and a bot.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/frontend/MatchReporter.h"
#include "game/match/GameManager.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;

constexpr float kStanding = -7.1f;
constexpr int kFrames = 900;

Net::LoopbackSettings LossyLink() {
  Net::LoopbackSettings link;
  link.latency = 0.03;
  link.jitter = 0.04;
  link.loss = 0.05;
  link.seed = 33;
  return link;
}

// Counts how often the copy it sits on is torn down.
class Departures : public Engine::Component {
 public:
  int* count = nullptr;
  void OnDestroy() override { ++*count; }
};

TEST(FightScenario, ShotsUntilADeathGiveOneKillOneDeathOneAnnouncementOneRemovalAndTheSameRankings) {
  CombatFixture f(2, LossyLink());
  ASSERT_TRUE(f.Start({"Ann", "Bo"}));
  f.Place(0, "Ann", {-16.0f, kStanding});
  f.Place(1, "Bo", {-8.0f, kStanding});
  f.Step(40);
  std::vector<std::vector<std::string>> feeds(2);
  std::vector<int> removals(2, 0);
  for (size_t p = 0; p < 2; ++p) {
    f.gm(p).hooks.someoneKilledSomeone = [&f, &feeds, p](const std::string& dying, const std::string& killer) {
      feeds[p].push_back(MatchReporter::KillLine(f.gm(p), dying, killer));
    };
    f.Combatant(p, "Ann")->object().AddComponent<Departures>().count = &removals[p];
  }
  const int full = f.Combatant(0, "Ann")->health;
  const int perHit = CombatFixture::WeaponDamages().at("Pistol");
  ASSERT_EQ(f.Combatant(1, "Bo")->originalWeapon, "Pistol");
  const int rounds = f.WeaponOf(1, "Bo")->curAmmo;

  f.controls(1).input.aimPoint = Engine::Vec2(-16.0f, -7.0f);
  f.controls(1).input.shootingplayer = true;
  // Both peers see the same health after every hit while she lives.
  int seen = full;
  bool alike = true;
  ASSERT_TRUE(f.StepUntil(
      [&] {
        PlayerController* onAnn = f.Combatant(0, "Ann");
        PlayerController* onBo = f.Combatant(1, "Ann");
        if (!onAnn || !onBo) return true;
        if (onAnn->health < seen && onBo->health < seen) {
          alike = alike && onAnn->health == onBo->health;
          seen = std::min(onAnn->health, onBo->health);
        }
        return onAnn->isDead && onBo->isDead;
      },
      kFrames));
  EXPECT_TRUE(alike);
  f.controls(1).input.shootingplayer = false;
  ASSERT_TRUE(f.StepUntil([&] { return !f.Combatant(0, "Ann") && !f.Combatant(1, "Ann"); }, 3 * 60));
  ASSERT_TRUE(f.match.StepUntilAllRanked());
  f.Step(120);  // anything sent twice would have come by now

  const int hitsToKill = (full + perHit - 1) / perHit;
  EXPECT_GE(rounds - f.WeaponOf(1, "Bo")->curAmmo, hitsToKill) << "every hit took a round";
  for (size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(testing::Message() << "peer " << p);
    EXPECT_EQ(f.PropertyOf(p, "Ann", "deaths"), 1);
    EXPECT_EQ(f.PropertyOf(p, "Bo", "kills"), 1);
    EXPECT_EQ(f.PropertyOf(p, "Bo", "deaths"), 0);
    EXPECT_EQ(f.PropertyOf(p, "Ann", "kills"), 0);
    EXPECT_EQ(feeds[p], (std::vector<std::string>{"Bo killed Ann with Pistol"}));
    EXPECT_EQ(removals[p], 1);
    EXPECT_EQ(f.gm(p).playerControllers.size(), 1u);
  }
  EXPECT_TRUE(f.match.RankedAlike("Bo", {"Ann", "Bo"}));
}

// Where the grenade blasts are on a peer.
std::vector<Engine::Vec2> Blasts(CombatFixture& f, size_t peer) {
  std::vector<Engine::Vec2> at;
  for (Engine::Object* effect : f.peer(peer).scene().RootObjects()) {
    if (effect->name() == "GrenadeBlast" && effect->activeSelf()) at.emplace_back(effect->transform().position());
  }
  return at;
}

std::map<std::string, int> HealthOn(CombatFixture& f, size_t peer, const std::vector<std::string>& names) {
  std::map<std::string, int> health;
  for (const std::string& name : names) health[name] = f.Combatant(peer, name)->health;
  return health;
}

TEST(FightScenario, AGrenadeBlowsUpAtTheSamePlaceOnBothScreensAndHurtsTheSameCombatants) {
  CombatFixture f(2, LossyLink());
  ASSERT_TRUE(f.Start({"Ann", "Bo"}, {"Rex"}));
  const std::vector<std::string> everyone{"Ann", "Bo", "Rex"};
  f.Place(0, "Ann", {-14.0f, kStanding});
  // Her throw (facing right) comes to rest on the floor near x -5, short of the two.
  f.Place(1, "Bo", {-4.0f, kStanding});
  f.Place(0, "Rex", {-2.8f, kStanding});
  f.controls(0).input.aimPoint = Engine::Vec2(-4.0f, -7.0f);
  f.Step(40);
  const int grenades = f.Combatant(0, "Ann")->curGrenadeCount;
  ASSERT_GT(grenades, 0);
  const auto before = HealthOn(f, 0, everyone);
  ASSERT_EQ(HealthOn(f, 1, everyone), before);

  f.controls(0).input.grenadePressed = true;
  ASSERT_TRUE(f.StepUntil([&] { return Blasts(f, 0).size() == 1 && Blasts(f, 1).size() == 1; }, 5 * 60));
  const float apart = glm::length(Blasts(f, 1).front() - Blasts(f, 0).front());
  EXPECT_LT(apart, 0.1f) << "Ann's blast at " << Blasts(f, 0).front().x << ", " << Blasts(f, 0).front().y;
  f.Step(60);  // the reports of the blast arrive

  const auto onAnn = HealthOn(f, 0, everyone);
  EXPECT_EQ(HealthOn(f, 1, everyone), onAnn);
  EXPECT_EQ(onAnn.at("Ann"), before.at("Ann")) << "a human's grenade spares its thrower";
  EXPECT_LT(onAnn.at("Bo"), before.at("Bo"));
  EXPECT_LT(onAnn.at("Rex"), before.at("Rex"));
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Combatant(p, "Bo")->lastDamageWeapon, "a blast") << "peer " << p;
  EXPECT_EQ(f.Combatant(0, "Ann")->curGrenadeCount, grenades - 1) << "one grenade spent by its thrower";
}

}  // namespace
}  // namespace Orvane
