// A whole match as `orvane --dump` shows it, one human and five bots: with the bots' brains off, all six stand on
// platforms at rest with full health once the fight is under way; and with an input script that holds "right" for 2 s
// and jumps, the local combatant ends further right and on the ground again. The script goes through the engine's
// input, the controls and the combatant, as a player's keys would.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/ui/UIWidget.h"
#include "game/bots/AIController.h"
#include "game/combat/ControlsManager.h"
#include "game/combat/PlayerController.h"
#include "game/combat/InputScriptBackend.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"
#include "game/match/MatchDump.h"

namespace Orvane {
namespace {

using Json = nlohmann::ordered_json;
using Testing::MatchFixture;
using Testing::MatchRoomSetup;
using Testing::MultiPeerHarness;

constexpr int kFrames = 1200;

class ControlsScenario : public ::testing::Test {
 protected:
  ControlsScenario() : match_(harness_, 1) {}

  /// Plays `script` (if any) on the human's peer, starts the match and runs it to `clock` seconds; with
  /// `idleBots` the bots' brains are switched off before the fight, so they stay where they were spawned.
  Json RunTo(double clock, const std::string& script = "", bool idleBots = false) {
    if (!script.empty()) {
      std::string error;
      auto parsed = InputScript::Parse(script, error);
      EXPECT_TRUE(parsed) << error;
      if (parsed) match_.peer(0).input().SetBackend(InputScriptBackend::ForMatch(std::move(*parsed), nullptr));
    }
    EXPECT_TRUE(match_.StartMatch(MatchRoomSetup::Of({"Ann"}, {"Rex", "Nova", "Bolt", "Juno", "Kite"})));
    if (idleBots) {
      match_.On(0, [&] {
        for (PlayerController* combatant : match_.gm(0)->playerControllers) {
          if (combatant->isBot() && combatant->ai) combatant->ai->SetEnabled(false);
        }
      });
    }
    const auto reached = [&] {
      const GameManager* gm = match_.gm(0);
      return gm && gm->startTime != 0.0 && gm->elapsedTime >= clock;
    };
    EXPECT_TRUE(harness_.StepUntil(reached, kFrames));
    return MatchDump::Describe(match_.peer(0));
  }
  static const Json& Own(const Json& dump) {
    for (const Json& combatant : dump["combatants"]) {
      if (combatant["own"] == true) return combatant;
    }
    ADD_FAILURE() << "no own combatant";
    return dump;
  }

  MultiPeerHarness harness_;
  MatchFixture match_;
};

TEST_F(ControlsScenario, SixCombatantsStandOnPlatformsAtRestWithFullHealth) {
  const Json dump = RunTo(6.0, "", true);
  EXPECT_EQ(dump["phase"], "running");
  ASSERT_EQ(dump["combatants"].size(), 6u);
  const Json& bounds = dump["mapBounds"];
  for (const Json& c : dump["combatants"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    EXPECT_EQ(c["alive"], true);
    EXPECT_EQ(c["grounded"], true);
    EXPECT_LT(std::hypot(c["velocity"][0].get<double>(), c["velocity"][1].get<double>()), 0.25) << "at rest";
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_LE(std::abs(c["position"][axis].get<double>() - bounds["center"][axis].get<double>()),
                bounds["halfSize"][axis].get<double>())
          << "inside the map";
    }
    EXPECT_EQ(c["health"], c["maxHealth"]);
  }
}

struct HandsCase {
  const char* name;
  const char* script;
};
void PrintTo(const HandsCase& c, std::ostream* os) { *os << c.name; }

class ControlsScenarioHands : public ControlsScenario, public ::testing::WithParamInterface<HandsCase> {};

// Keys and a gamepad are the same actions to the combatant: run right for 2 s, jump, come down.
TEST_P(ControlsScenarioHands, RunningRightAndJumpingMovesTheOwnCombatantRightAndItLandsAgain) {
  // The bots stand still: armed, they could end Ann's run before her hands are done.
  const Json start = RunTo(0.0, GetParam().script, true);
  const double startX = Own(start)["position"][0].get<double>();
  bool leftTheGround = false;
  const auto landed = [&] {
    const Json dump = MatchDump::Describe(match_.peer(0));
    if (Own(dump)["grounded"] == false) leftTheGround = true;
    return match_.gm(0)->elapsedTime > 8.0;
  };
  ASSERT_TRUE(harness_.StepUntil(landed, kFrames));
  const Json dump = MatchDump::Describe(match_.peer(0));
  const Json& end = Own(dump);
  EXPECT_GT(end["position"][0].get<double>(), startX + 1.0) << "moved right";
  EXPECT_TRUE(leftTheGround) << "the jump took it off the ground";
  EXPECT_EQ(end["grounded"], true) << "and it is back on a platform";
}

// The on-screen controls under one finger, as on a phone: the first touch brings them up, the move stick held
// right, a tap on JUMP, the stick held down.
TEST_F(ControlsScenario, AFingerOnTheOnScreenControlsDoesTheSame) {
  auto input = std::make_unique<Engine::ScriptedInputBackend>();
  Engine::ScriptedInputBackend& fingers = *input;
  match_.peer(0).input().SetBackend(std::move(input));
  // The bots stand still: armed, they could end Ann's run before her fingers are done.
  const Json start = RunTo(0.0, "", true);
  const double startX = Own(start)["position"][0].get<double>();
  // The panel is hidden until the first touch: found through the controls.
  const auto* controls = dynamic_cast<ControlsManager*>(match_.gm(0)->controlsManager);
  ASSERT_NE(controls, nullptr);
  const auto centreOf = [&](const char* name) {
    const auto* widget = controls->touchPanel->transform().Find(name)->object().GetComponent<Engine::UIWidget>();
    return widget->RectOn(1280, 720).center();
  };
  const Engine::Vec2 stick = centreOf("MoveStick");
  const Engine::Vec2 jump = centreOf("JumpButton");
  using Engine::TouchEventKind;
  fingers.QueueTouches({{1, TouchEventKind::Down, stick + Engine::Vec2(80.0f, 0.0f)}});
  harness_.Step(120);
  fingers.QueueTouches(
      {{1, TouchEventKind::Up, stick}, {2, TouchEventKind::Down, jump}, {2, TouchEventKind::Up, jump}});
  harness_.Step(30);
  bool leftTheGround = false;
  fingers.QueueTouches({{3, TouchEventKind::Down, stick + Engine::Vec2(0.0f, -80.0f)}});
  for (int frame = 0; frame < 360; ++frame) {
    const Json dump = MatchDump::Describe(match_.peer(0));
    if (Own(dump)["grounded"] == false) leftTheGround = true;
    harness_.Step();
  }
  const Json dump = MatchDump::Describe(match_.peer(0));
  EXPECT_GT(Own(dump)["position"][0].get<double>(), startX + 1.0) << "moved right";
  EXPECT_TRUE(leftTheGround);
  EXPECT_EQ(Own(dump)["grounded"], true);
}

// Vertical input drives the body straight (with none it hovers down slowly), so it comes down holding "down".
INSTANTIATE_TEST_SUITE_P(ControlsCases, ControlsScenarioHands,
                         ::testing::Values(HandsCase{"Keys", "0 2 right\n2 2 jump\n2.5 7 down\n"},
                                           HandsCase{"Gamepad", "0 2 move=1,0\n2 2 pad-a\n2.5 7 move=0,-1\n"}));

}  // namespace
}  // namespace Orvane
