// The fight as it is heard: each action of a combatant sounds its own effect, through the game audio, on the
// peers that show it; footsteps come from the run animation; the local player's thrusters loop while it rises;
// its own kills and death have their sounds; blasts sound their explosion and each power-up its own taking;
// and with "Sound" off none of it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/CombatantLayout.h"
#include "game/combat/FootstepsAudioManager.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/PowerUp.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;

const std::vector<std::string> kHumans{"Ann", "Bo"};

// What one peer's device was asked to play since the last look (the null device keeps the last name only).
class Ear {
 public:
  explicit Ear(GameApplication& app)
      : device_(dynamic_cast<const Engine::NullAudio&>(app.audio())), seen_(device_.playedCount()) {}
  /// The sound started last since the previous call; empty when none started.
  std::string Heard() {
    const bool any = device_.playedCount() != seen_;
    seen_ = device_.playedCount();
    return any ? device_.lastPlayed() : std::string();
  }

 private:
  const Engine::NullAudio& device_;
  int seen_;
};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

class CombatSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t p = 0; p < 2; ++p) f.peer(p).prefs().SetInt(StoredKeys::kSound, 1);
    ASSERT_TRUE(f.Start(kHumans));
    for (size_t p = 0; p < 2; ++p) {
      f.gm(p).combat.powerUp = [](const std::string&) -> std::optional<PowerUpGift> { return PowerUpGift{}; };
      f.gm(p).combat.powerUpSound = [](const std::string& name) {
        return name == "GrenadePack" ? std::string("pickup-grenade") : std::string();
      };
    }
    ann = f.Combatant(0, "Ann");
    ASSERT_NE(ann, nullptr);
    // On the first map's floor with room above, and Bo on a platform away from her.
    f.Place(0, "Ann", {-8.5f, -7.0f});
    f.Place(1, "Bo", {15.0f, -1.5f});
    f.Step(60);
  }
  void SetSound(int value) {
    for (size_t p = 0; p < 2; ++p) f.peer(p).prefs().SetInt(StoredKeys::kSound, value);
  }

  CombatFixture f{2};
  PlayerController* ann = nullptr;
};

struct ActionCase {
  const char* name;
  std::function<void(CombatFixture&, PlayerController&)> act;
  int frames;
  const char* sound;  ///< what is heard, or the start of a group's variants ("hurt-")
  bool heardByOthers;  ///< on Bo's peer as well as Ann's own
};

std::vector<ActionCase> Actions() {
  return {
      {"Hurt",
       [](CombatFixture& f, PlayerController&) {
         f.Call(1, "Ann", "Hurt", Net::RpcTarget::All, {std::string("Bo"), int32_t{5}, false});
       },
       20, "hurt-", true},
      {"Throw",
       [](CombatFixture& f, PlayerController& ann) {
         ann.curGrenadeCount = 1;
         f.controls(0).input.grenadePressed = true;
       },
       20, "grenade-throw", true},
      {"GrabWeapon",
       [](CombatFixture& f, PlayerController&) {
         f.Call(0, "Ann", "GrabWeapon", Net::RpcTarget::AllViaServer, {int32_t{1}, int32_t{-1}});
       },
       20, "pickup-weapon", true},
      {"PowerUpOfItsOwnSound",
       [](CombatFixture& f, PlayerController&) {
         f.Call(0, "Ann", "ReceivePowerUp", Net::RpcTarget::AllViaServer, {int32_t{1}, int32_t{-1}});
       },
       20, "pickup-grenade", true},
      {"PowerUpOfNoSound",
       [](CombatFixture& f, PlayerController&) {
         f.Call(0, "Ann", "ReceivePowerUp", Net::RpcTarget::AllViaServer, {int32_t{0}, int32_t{-1}});
       },
       20, "pickup-health", true},
      {"Jump", [](CombatFixture& f, PlayerController&) { f.controls(0).input.jump = true; }, 1, "jump-", false},
      {"Land",
       [](CombatFixture& f, PlayerController&) {
         f.controls(0).input.jump = true;
         f.Step(20);
         f.controls(0).input.jump = false;
         f.controls(0).input.vertical = f.controls(0).input.verticalRaw = -1.0f;  // straight back down
       },
       90, "land-", true},
      {"HealthKitEnds",
       [](CombatFixture& f, PlayerController& ann) {
         ann.curHealthCount = 1;
         f.controls(0).input.healthKitPressed = true;
       },
       150, "health-use", false},
  };
}

TEST_F(CombatSounds, EachActionSoundsItsOwnEffectOnThePeersThatShowIt) {
  for (const ActionCase& c : Actions()) {
    SCOPED_TRACE(c.name);
    Ear own(f.peer(0)), other(f.peer(1));
    c.act(f, *ann);
    f.Step(c.frames);
    f.controls(0).input = {};
    const std::string ownHeard = own.Heard();
    EXPECT_TRUE(StartsWith(ownHeard, c.sound)) << "Ann's own peer heard \"" << ownHeard << "\"";
    const std::string heard = other.Heard();
    if (c.heardByOthers) {
      EXPECT_TRUE(StartsWith(heard, c.sound)) << "Bo's peer heard \"" << heard << "\"";
    } else {
      EXPECT_EQ(heard, "") << "Bo's peer";
    }
    f.controls(0).input.vertical = f.controls(0).input.verticalRaw = -1.0f;
    f.Step(300);  // whatever the action left behind settles (a landing; a grenade bounces until its fuse is out)
    f.controls(0).input = {};
  }
}

TEST_F(CombatSounds, SoundOffSilencesEveryActionOnEveryPeer) {
  SetSound(0);
  Ear own(f.peer(0)), other(f.peer(1));
  for (const ActionCase& c : Actions()) {
    c.act(f, *ann);
    f.Step(c.frames);
    f.controls(0).input = {};
  }
  f.controls(0).input.horizontal = f.controls(0).input.horizontalRaw = 1.0f;
  f.controls(0).input.vertical = f.controls(0).input.verticalRaw = 1.0f;
  f.Step(60);
  f.Call(0, "Bo", "Hurt", Net::RpcTarget::All, {std::string("Ann"), int32_t{1000}, false});
  f.Step(30);
  EXPECT_EQ(own.Heard(), "");
  EXPECT_EQ(other.Heard(), "");
}

// The run animation's "Step" events sound the worn character's footsteps on every peer (each animates its own
// copy), one foot after the other.
TEST_F(CombatSounds, RunningSoundsTheCharactersFootstepsOnEveryPeer) {
  const std::string steps = "step-" + [&] {
    std::string name = ann->CurrentCharacter()->displayName;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }() + "-";
  Ear own(f.peer(0)), other(f.peer(1));
  f.controls(0).input.horizontal = f.controls(0).input.horizontalRaw = 1.0f;
  f.Step(45);
  f.controls(0).input.horizontal = f.controls(0).input.horizontalRaw = 0.0f;
  EXPECT_TRUE(StartsWith(own.Heard(), steps));
  EXPECT_TRUE(StartsWith(other.Heard(), steps));

  auto* feet = ann->transform().GetChild(CombatantLayout::kLook)->object().GetComponent<FootstepsAudioManager>();
  ASSERT_NE(feet, nullptr);
  std::vector<std::string> heard;
  f.On(0, [&] {
    for (int i = 0; i < 3; ++i) {
      feet->Step();
      heard.push_back(own.Heard());
    }
  });
  EXPECT_NE(heard[0], heard[1]) << "left, then right";
  EXPECT_EQ(heard[0], heard[2]);
  ann->isDead = true;
  f.On(0, [&] { feet->Step(); });
  EXPECT_EQ(own.Heard(), "") << "the dead make no steps";
  ann->isDead = false;
}

// The local player's own thrusters loop while it rises and stop when it lets go; nobody else's combatant loops
// on a peer (a match of thrusters would drown everything else).
TEST_F(CombatSounds, TheOwnCombatantsThrustLoopsWhileItRisesAndStopsWhenItLetsGo) {
  EXPECT_EQ(f.peer(0).gameAudio().loopCount(), 0u);
  Ear own(f.peer(0));
  f.controls(0).input.vertical = f.controls(0).input.verticalRaw = 1.0f;
  f.Step(10);
  EXPECT_EQ(f.peer(0).gameAudio().loopCount(), 1u);
  EXPECT_EQ(own.Heard(), "thrust");
  EXPECT_EQ(f.peer(1).gameAudio().loopCount(), 0u) << "Bo's peer does not loop Ann's thrusters";
  f.Step(20);
  EXPECT_EQ(f.peer(0).gameAudio().loopCount(), 1u) << "one loop for as long as it rises";
  f.controls(0).input.vertical = f.controls(0).input.verticalRaw = 0.0f;
  f.Step(2);
  EXPECT_EQ(f.peer(0).gameAudio().loopCount(), 0u);
}

// "You killed Bo!" sounds the kill on Ann's peer; Bo's own peer hears his death; a death of someone else by
// someone else is silent.
TEST_F(CombatSounds, TheLocalPlayersKillAndDeathHaveTheirSounds) {
  Ear own(f.peer(0)), other(f.peer(1));
  f.Call(0, "Bo", "Hurt", Net::RpcTarget::All, {std::string("Ann"), int32_t{1000}, false});
  ASSERT_TRUE(f.StepUntil([&] { return f.Combatant(1, "Bo") == nullptr || f.Combatant(1, "Bo")->isDead; }, 60));
  f.Step(30);
  EXPECT_EQ(own.Heard(), "kill");
  EXPECT_EQ(other.Heard(), "die");
}

// A rocket's blast and a grenade's sound their own explosion, on every peer that shows them.
TEST_F(CombatSounds, BlastsSoundTheirExplosionOnEveryPeerThatShowsThem) {
  const int before[] = {f.Played(0, "explosion"), f.Played(1, "explosion")};
  for (size_t p = 0; p < 2; ++p) ASSERT_NE(f.Launch(p, "Ann", "Rocket", {-6.0f, -6.0f}, 0.0f, 30.0f), nullptr);
  f.Step(30);  // into the low wall at x -1
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Played(p, "explosion"), before[p] + 1) << "rocket, peer " << p;

  ann->curGrenadeCount = 1;
  f.controls(0).input.grenadePressed = true;
  f.Step(4 * 60);  // past its fuse
  for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Played(p, "explosion"), before[p] + 2) << "grenade, peer " << p;
}

// The match's power-ups as shipped, each taken once: what sounds is the power-up's own pickup sound.
TEST(CombatSoundsOfPowerUps, EachPowerUpSoundsItsOwnPickUpSoundOnEveryPeer) {
  CombatFixture f(2);
  for (size_t p = 0; p < 2; ++p) f.peer(p).prefs().SetInt(StoredKeys::kSound, 1);
  ASSERT_TRUE(f.Start(kHumans));
  std::string error;
  const auto shipped = PowerUp::LoadList(PowerUp::DefaultFile(), error);
  ASSERT_TRUE(shipped) << error;
  const GameMap* map = f.gm(0).ChosenMap();
  ASSERT_NE(map, nullptr);
  ASSERT_GE(map->spawnablePowerUps.size(), 2u);
  std::set<std::string> sounds;
  for (size_t i = 0; i < map->spawnablePowerUps.size(); ++i) {
    const std::string& name = map->spawnablePowerUps[i];
    SCOPED_TRACE(name);
    const auto found = std::find_if(shipped->begin(), shipped->end(), [&](const PowerUp& p) { return p.name == name; });
    ASSERT_NE(found, shipped->end());
    const std::string& sound = found->pickUpSound;
    EXPECT_TRUE(sounds.insert(sound).second) << "each has a sound of its own: " << sound;
    const int before[] = {f.Played(0, sound), f.Played(1, sound)};
    f.Call(0, "Ann", "ReceivePowerUp", Net::RpcTarget::AllViaServer, {static_cast<int32_t>(i), int32_t{-1}});
    f.Step(20);
    for (size_t p = 0; p < 2; ++p) EXPECT_EQ(f.Played(p, sound), before[p] + 1) << "peer " << p;
  }
}

}  // namespace
}  // namespace Orvane
