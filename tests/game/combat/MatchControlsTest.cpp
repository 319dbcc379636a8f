// The controls in the match scene: one ControlsManager that the match manager knows, in the mode of the match's
// settings, and an input script playing into it on the match clock as a player's keys would.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/combat/ControlsHelp.h"
#include "game/combat/ControlsManager.h"
#include "game/combat/InputScriptBackend.h"
#include "game/combat/Joystick.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"

namespace Orvane {
namespace {

using Testing::MatchFixture;
using Testing::MatchRoomSetup;
using Testing::MultiPeerHarness;

// Limit for the StepUntil calls, so that a condition that does not come fails the test instead of
// hanging it.
constexpr int kFrames = 600;

class MatchControls : public ::testing::Test {
 protected:
  MatchControls() : match_(harness_, 1) {}

  // The script's backend goes in before the match starts, so it is there from the match's first
  // poll. Without a script the peer keeps the backend it has.
  void Start(const std::string& script = "") {
    if (!script.empty()) {
      std::string error;
      auto parsed = InputScript::Parse(script, error);
      ASSERT_TRUE(parsed) << error;
      match_.peer(0).input().SetBackend(InputScriptBackend::ForMatch(std::move(*parsed), nullptr));
    }
    ASSERT_TRUE(match_.StartMatch(MatchRoomSetup::Of({"Ann"}, {"Rex"})));
  }
  GameManager& gm() { return *match_.gm(0); }
  ControlsManager& controls() { return *dynamic_cast<ControlsManager*>(gm().controlsManager); }

  // Must stay above match_: members are built in the order of declaration, and match_ is built on
  // the harness.
  MultiPeerHarness harness_;
  MatchFixture match_;
};

TEST_F(MatchControls, TheSceneHasOneControlsManagerInTheMatchsMode) {
  Start();
  const auto all = match_.On(0, [&] { return match_.peer(0).scene().FindObjectsOfType<ControlsManager>(); });
  ASSERT_EQ(all.size(), 1u);
  // The manager holds its controls as the base type, so the found object is cast to that before
  // the pointers are compared.
  EXPECT_EQ(gm().controlsManager, static_cast<PlayerControls*>(all.front()));
  EXPECT_FALSE(gm().useMobileControls) << "data/match.json";
  EXPECT_FALSE(controls().mobileControls());
  ASSERT_NE(controls().moveStick, nullptr);
  ASSERT_NE(controls().shootStick, nullptr);
  const Engine::Object& panel = controls().moveStick->transform().parent()->object();
  EXPECT_FALSE(panel.activeSelf()) << "the on-screen controls show in touch mode only";
}

TEST_F(MatchControls, AScriptHoldsItsKeysOnTheMatchClock) {
  // The jump line begins and ends at the moment the right key is let go, which makes it a tap.
  Start("0 2 right\n2 2 jump\n");
  int jumpFrames = 0;
  int rightFrames = 0;
  // A startTime of 0 means that the clock has not begun; -1 keeps that apart from a clock that
  // reads 0.
  auto clock = [&] { return gm().startTime != 0.0 ? gm().elapsedTime : -1.0; };
  // The condition also does the counting, as it is evaluated while the match steps.
  ASSERT_TRUE(harness_.StepUntil(
      [&] {
        if (controls().jump) ++jumpFrames;
        if (controls().horizontalRaw == 1.0f) {
          ++rightFrames;
          // Allows one frame more, as the controls may still show the poll from before the clock
          // passed 2.
          EXPECT_LT(clock(), 2.0 + harness_.frameTime()) << "held only until 2 s of the match clock";
        }
        return clock() > 3.0;
      },
      kFrames));
  EXPECT_GT(rightFrames, 100) << "about 2 s of frames";
  // Two seconds at 60 frames make 120, and one more covers a frame on the edge.
  EXPECT_LE(rightFrames, 121);
  EXPECT_EQ(jumpFrames, 1) << "a tap shorter than a frame is one frame's press";
  EXPECT_EQ(controls().horizontalRaw, 0.0f);
}

TEST_F(MatchControls, TheHelpIsOpenUntilTheFightBegins) {
  Start();
  ControlsHelp* help = match_.On(0, [&] { return match_.peer(0).scene().FindObjectOfType<ControlsHelp>(); });
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->open) << "during the countdown";
  const auto fighting = [&] { return match_.On(0, [&] { return gm().countdown() <= 0.0f; }); };
  ASSERT_TRUE(harness_.StepUntil(fighting, kFrames));
  // Gives the help a further frame to react to the end of the countdown.
  harness_.Step();
  EXPECT_FALSE(help->open);
  harness_.Step(30);
  EXPECT_FALSE(help->open) << "closed once, then the player's to open";
}

}  // namespace
}  // namespace Orvane
