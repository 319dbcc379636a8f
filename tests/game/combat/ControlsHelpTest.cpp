// The help overlay: what it lists for each kind of control (from the bindings in use), and how it opens.
#include <gtest/gtest.h>

#include "game/combat/ControlsFixture.h"
#include "game/combat/ControlsHelp.h"

namespace Orvane {
namespace {

using Engine::Key;

// Reads the help overlay's rows for keyboard, gamepad and touch and compares them with exact
// texts, then opens and closes it through real input frames. The rows are computed from the
// bindings passed in at each call, so a changed binding shows without rebuilding the controls.
// Every test starts in keyboard mode with the touch panel hidden, and the one that presses the
// on-screen button has to switch modes first.
class ControlsHelpTest : public Testing::ControlsFixture {
 protected:
  void SetUp() override { Build(false); }
  ControlsHelp& help() { return *app_->scene().Find("ControlsHelp")->GetComponent<ControlsHelp>(); }
  // Gives "(none)" for an action with no row, which keeps a missing row apart from one whose text
  // is empty.
  std::string Row(ControlsMode mode, const std::string& action) {
    for (const auto& [name, how] : help().RowsFor(mode, app_->input().bindings())) {
      if (name == action) return how;
    }
    return "(none)";
  }
};

TEST_F(ControlsHelpTest, ListsTheKeysOfTheBindingsForEachDevice) {
  struct Case {
    const char* action;
    const char* keyboard;
    const char* gamepad;
  };
  for (const Case& c : {Case{"Move", "A / D, \u2190 / \u2192", "Left stick, D-pad \u2190 / D-pad \u2192"},
                        Case{"Thrust up", "W, \u2191", "Left stick up, D-pad \u2191"},
                        Case{"Jump", "Space", "A"},
                        Case{"Aim", "Mouse", "Right stick"},
                        Case{"Fire", "Left click, Left Ctrl", "RT"},
                        Case{"Melee", "Right click, Q", "X"},
                        Case{"Grenade", "Middle click, E", "LT"},
                        Case{"Health kit", "H", "Y"},
                        Case{"Emotes", "1, 2, 3", "LB, RB, B"},
                        Case{"Scoreboard", "Tab", "Back"},
                        Case{"Pause", "Esc", "Start"},
                        Case{"Fullscreen", "F11", "(none)"},
                        Case{"This help", "F1", "L3"}}) {
    EXPECT_EQ(Row(ControlsMode::Keyboard, c.action), c.keyboard) << c.action;
    EXPECT_EQ(Row(ControlsMode::Gamepad, c.action), c.gamepad) << c.action;
  }
  EXPECT_EQ(Row(ControlsMode::Touch, "Fire"), "FIRE") << "the on-screen button's label";
  EXPECT_EQ(Row(ControlsMode::Touch, "Pause"), "II");
  EXPECT_EQ(Row(ControlsMode::Touch, "Emotes"), "1, 2, 3");
  EXPECT_EQ(Row(ControlsMode::Touch, "Fullscreen"), "(none)") << "a phone's screen is always full";
}

TEST_F(ControlsHelpTest, FollowsARebinding) {
  // One binding holds keys of both devices and each mode lists only its own. The exact match also
  // shows that the new keys replace right click, Q and X and are not added to them.
  app_->input().bindings().SetButton("Fire2", {{Key::F, Key::GamepadRightShoulder}});
  EXPECT_EQ(Row(ControlsMode::Keyboard, "Melee"), "F");
  EXPECT_EQ(Row(ControlsMode::Gamepad, "Melee"), "RB");
}

TEST_F(ControlsHelpTest, OpensAndClosesWithTheHelpKeyOrTheOnScreenButton) {
  EXPECT_TRUE(help().open) << "open before the fight";
  Keys({Key::F1});
  EXPECT_FALSE(help().open);
  Keys({Key::F1});
  EXPECT_FALSE(help().open) << "held, it does not toggle again";
  // A frame without keys releases F1, so the next change can only come from the gamepad.
  Keys({});
  input_->QueueTap({Key::GamepadLeftStick});
  Tick();
  EXPECT_TRUE(help().open) << "a tap on the pad's L3";

  // The on-screen button belongs to the panel hidden until now; the panel is shown and given a
  // frame before the press.
  controls_->SetMobileControls(true);
  Tick();
  const Engine::Vec2 at = CentreOf(button("HelpButton"));
  Pointer(at, true);
  EXPECT_FALSE(help().open);
  // The overlay toggles as the press begins, so the pointer must be lifted before a second press
  // can count.
  Pointer(at, false);
  Pointer(at, true);
  EXPECT_TRUE(help().open);
}

}  // namespace
}  // namespace Orvane
