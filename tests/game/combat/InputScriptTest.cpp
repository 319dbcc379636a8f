// Input scripts: what a file may say and how each fault is told, and how a script plays into the engine's input
// at each poll of the match clock.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "engine/input/ScriptedInputBackend.h"
#include "game/combat/InputScript.h"
#include "game/combat/InputScriptBackend.h"

namespace Orvane {
namespace {

using Engine::Key;
using Engine::Vec2;

// Packs the variations a hand-written file may hold into one text: leading blanks, tabs, a Windows
// line end, a trailing comment, mixed case and numbers with exponents.
TEST(InputScript, ReadsTimesKeysActionsAndAimSkippingCommentsAndBlankLines) {
  std::string error;
  const auto script = InputScript::Parse(
      "# a comment\n"
      "\n"
      "0 2 right      # hold right\n"
      "  2.5\t2.5  JUMP d aim=-3.5,1e1\r\n"
      "3 4 fire melee grenade scoreboard pause lctrl 1 mouse0\n"
      "5 6 pad-a PAD-RT f1 F12 move=-1,0.5 look=0,1\n",
      error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->lines.size(), 4u);
  const InputScript::Line& first = script->lines[0];
  // Numbers count the lines of the text, with the comment and the blank one included, so the first
  // line that holds something is 3. Error messages depend on this.
  EXPECT_EQ(first.number, 3);
  EXPECT_EQ(first.from, 0.0);
  EXPECT_EQ(first.to, 2.0);
  EXPECT_EQ(first.keys, std::vector<Key>{Key::Right});
  EXPECT_FALSE(first.aim);
  const InputScript::Line& tap = script->lines[1];
  EXPECT_EQ(tap.number, 4);
  EXPECT_EQ(tap.from, 2.5);
  // Equal times are legal and mean a tap; a TO before FROM is what gets refused.
  EXPECT_EQ(tap.to, 2.5);
  // Keys keep the order in which the line names them, and "JUMP" becomes the key behind the
  // button.
  EXPECT_EQ(tap.keys, (std::vector<Key>{Key::Space, Key::D}));
  ASSERT_TRUE(tap.aim);
  EXPECT_EQ(*tap.aim, Vec2(-3.5f, 10.0f));
  // Actions are the keys of the engine's buttons; "fire" and "mouse0" are one key, listed once.
  EXPECT_EQ(script->lines[2].keys, (std::vector<Key>{Key::Mouse0, Key::Mouse1, Key::Mouse2, Key::Tab, Key::Escape,
                                                     Key::LeftControl, Key::Alpha1}));
  const InputScript::Line& pad = script->lines[3];
  // Names match in either case, and pad buttons share the key list with the keyboard, while the
  // sticks have fields of their own.
  EXPECT_EQ(pad.keys, (std::vector<Key>{Key::GamepadA, Key::GamepadRightTrigger, Key::F1, Key::F12}));
  EXPECT_EQ(pad.move, Vec2(-1.0f, 0.5f));
  EXPECT_EQ(pad.look, Vec2(0.0f, 1.0f));
  EXPECT_FALSE(pad.aim);
}

TEST(InputScript, AnEmptyScriptHoldsNothing) {
  std::string error;
  // A script without lines is still a success, so callers must tell it from a failed parse by the
  // result and not by the number of lines.
  const auto script = InputScript::Parse("# nothing\n\n", error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->lines.empty());
}

// One row of the table of faults. The pointers refer to string literals, which live as long as the
// program.
struct BadLine {
  const char* name;
  const char* text;
  const char* error;  ///< the whole message for a script whose bad line is line 2
};
// GoogleTest finds this through the argument's namespace, so it has to stay beside BadLine.
// Without it a failure would show the row as raw bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class InputScriptBadLine : public ::testing::TestWithParam<BadLine> {};

// The good lines around the bad one give it number 2 and show that a single fault refuses the
// whole script.
TEST_P(InputScriptBadLine, IsRefusedWithItsNumberAndWhy) {
  std::string error;
  EXPECT_FALSE(InputScript::Parse(std::string("0 1 right\n") + GetParam().text + "\n3 4 left\n", error));
  // Compares the whole message, so a change of wording in the parser needs the same change in the
  // table.
  EXPECT_EQ(error, GetParam().error);
}

// Several rows sit just past a limit: 1.01 for a stick that ends at 1, f13 after the last key f12,
// and 1e300, which a double holds but a float, ending near 3.4e38, does not. "1 2 # right" holds
// nothing because the comment is cut off before the words are read.
INSTANTIATE_TEST_SUITE_P(
    InputScriptCases, InputScriptBadLine,
    ::testing::Values(
        BadLine{"OnlyOneTime", "5",
                "line 2: expected: FROM TO WHAT... (seconds of the match clock, then what is held)"},
        BadLine{"NotANumber", "one 2 right", "line 2: FROM and TO must be seconds of 0 or more, not \"one\" and \"2\""},
        BadLine{"TrailingJunk", "1s 2 right", "line 2: FROM and TO must be seconds of 0 or more, not \"1s\" and \"2\""},
        BadLine{"Negative", "-1 2 right", "line 2: FROM and TO must be seconds of 0 or more, not \"-1\" and \"2\""},
        BadLine{"Infinite", "0 inf right", "line 2: FROM and TO must be seconds of 0 or more, not \"0\" and \"inf\""},
        BadLine{"Backwards", "3 2 right", "line 2: TO (2) comes before FROM (3)"},
        BadLine{"NothingHeld", "1 2 # right",
                "line 2: nothing is held: name keys, actions, aim=X,Y, move=X,Y or look=X,Y after FROM and TO"},
        BadLine{"UnknownWord", "1 2 rigth",
                "line 2: \"rigth\" is not a key (a-z, 0-9, left, right, up, down, space, tab, ..., pad-a, ...), an "
                "action (jump, fire, melee, grenade, scoreboard, pause), aim=X,Y, move=X,Y or look=X,Y"},
        BadLine{"AimOneNumber", "1 2 aim=3", "line 2: \"aim=3\": aim=X,Y wants two numbers (world units)"},
        BadLine{"AimNotFinite", "1 2 aim=nan,1", "line 2: \"aim=nan,1\": aim=X,Y wants two numbers (world units)"},
        BadLine{"AimBeyondFloats", "1 2 aim=1e300,1",
                "line 2: \"aim=1e300,1\": aim=X,Y wants two numbers (world units)"},
        BadLine{"AimTwice", "1 2 aim=1,1 aim=2,2", "line 2: a line gives aim= once"},
        BadLine{"StickBeyondItsTravel", "1 2 move=1.01,0",
                "line 2: \"move=1.01,0\": move=X,Y wants two numbers from -1 to 1"},
        BadLine{"LookOneNumber", "1 2 look=0.5", "line 2: \"look=0.5\": look=X,Y wants two numbers from -1 to 1"},
        BadLine{"NoSuchFunctionKey", "1 2 f13",
                "line 2: \"f13\" is not a key (a-z, 0-9, left, right, up, down, space, tab, ..., pad-a, ...), an "
                "action (jump, fire, melee, grenade, scoreboard, pause), aim=X,Y, move=X,Y or look=X,Y"}));

TEST(InputScript, AFileNamesItselfAndTheLineAsCompilersDo) {
  const std::string path = ::testing::TempDir() + "/bad-script.txt";
  // The temporary stream closes the file at the end of this statement, so the text is on disk
  // before Load reads it.
  std::ofstream(path) << "0 1 right\n\n0 1 jmup\n";
  std::string error;
  EXPECT_FALSE(InputScript::Load(path, error));
  EXPECT_EQ(error.rfind(path + ":3: \"jmup\" is not a key", 0), 0u) << error;
  EXPECT_FALSE(InputScript::Load(::testing::TempDir() + "/no-such-script.txt", error));
  EXPECT_EQ(error, "cannot read " + ::testing::TempDir() + "/no-such-script.txt");
}

// A script played into the engine's input against a clock the test moves; the aim goes to the screen at ten
// pixels per world unit.
class InputScriptPlay : public ::testing::Test {
 protected:
  void Play(const std::string& text) {
    std::string error;
    auto script = InputScript::Parse(text, error);
    ASSERT_TRUE(script) << error;
    auto inner = std::make_unique<Engine::ScriptedInputBackend>();
    // Keeps a plain pointer before ownership moves into the script backend and from there into the
    // Input. It stays valid as long as input_ lives.
    inner_ = inner.get();
    // The clock is read through the fixture at each poll, so a test moves time by setting clock_.
    // The second function turns aim=1,2 into the pointer position (10, 20).
    input_ = std::make_unique<Engine::Input>(std::make_unique<InputScriptBackend>(
        std::move(*script), std::move(inner), [this] { return clock_; },
        [](Vec2 world) -> std::optional<Vec2> { return world * 10.0f; }));
  }
  /// One frame whose poll comes at match-clock time `t` (nothing: before the clock exists).
  const Engine::Input& At(std::optional<double> t) {
    // The clock has to be set before the poll that reads it. The step handed to Poll stays a
    // sixtieth of a second, however far the clock jumps between two calls.
    clock_ = t;
    input_->Poll(1.0f / 60.0f);
    return *input_;
  }

  std::optional<double> clock_;
  Engine::ScriptedInputBackend* inner_ = nullptr;
  std::unique_ptr<Engine::Input> input_;
};

TEST_F(InputScriptPlay, ALineHoldsFromItsStartUntilJustBeforeItsEnd) {
  Play("1 2 right\n");
  EXPECT_FALSE(At(std::nullopt).GetKey(Key::Right)) << "no clock yet";
  EXPECT_FALSE(At(0.99).GetKey(Key::Right));
  // FROM belongs to the line: the poll at exactly 1.0 already presses the key. TO does not, so the
  // poll at 2.0 releases it.
  EXPECT_TRUE(At(1.0).GetKeyDown(Key::Right));
  EXPECT_EQ(input_->GetAxisRaw("Horizontal"), 1.0f) << "the named axis follows the key";
  EXPECT_TRUE(At(1.99).GetKey(Key::Right));
  EXPECT_TRUE(At(2.0).GetKeyUp(Key::Right));
  EXPECT_FALSE(At(2.5).GetKey(Key::Right));
}

// The polls fall at 0.995 and at about 1.0117 and 1.0283. The second one comes after the whole of
// the jump line and inside the fire line's 1.01 to 1.02, and by the third both are over.
TEST_F(InputScriptPlay, ALineShorterThanAFrameIsATapThatTheEngineReadsAsOneFramesPress) {
  Play("1 1 jump\n1.01 1.02 fire\n");
  const double frame = 1.0 / 60.0;
  EXPECT_FALSE(At(0.995).GetKey(Key::Space));
  At(0.995 + frame);  // both lines began and ended since the last poll
  EXPECT_TRUE(input_->GetButtonDown("Jump"));
  EXPECT_TRUE(input_->GetButtonDown("Fire1"));
  EXPECT_TRUE(input_->pointerWentDown()) << "the left button is the pointer's press";
  // The release waits for the next poll. Pressed and let go within one poll, the key would show no
  // change and the tap would be lost.
  At(0.995 + 2 * frame);
  EXPECT_TRUE(input_->GetButtonUp("Jump"));
  EXPECT_TRUE(input_->pointerWentUp());
  EXPECT_FALSE(At(0.995 + 3 * frame).GetButton("Jump"));
}

TEST_F(InputScriptPlay, AScriptThatWasAllOverBeforeTheClockCameTapsEachLineOnce) {
  Play("0 0.1 a\n0.2 0.3 b\n");
  // The first poll that has a clock finds both lines over, at 0.1 and 0.3, and taps them together;
  // the pause between them is not replayed.
  At(0.5);
  EXPECT_TRUE(input_->GetKeyDown(Key::A));
  EXPECT_TRUE(input_->GetKeyDown(Key::B));
  EXPECT_FALSE(At(0.52).GetKey(Key::A));
  EXPECT_FALSE(At(0.54).GetKey(Key::A)) << "once";
}

TEST_F(InputScriptPlay, OverlappingLinesAddTheirKeysAndTheLastListedAims) {
  Play("0 3 right aim=1,2\n1 2 jump aim=-4,0.5\n");
  EXPECT_EQ(At(0.5).pointerPosition(), Vec2(10.0f, 20.0f));
  At(1.5);
  EXPECT_TRUE(input_->GetKey(Key::Right));
  EXPECT_TRUE(input_->GetButton("Jump"));
  // Both lines run at 1.5 and the later one wins the aim: -4 and 0.5 times ten give (-40, 5). At
  // 2.5 it has ended, and the aim falls back to the first line.
  EXPECT_EQ(input_->pointerPosition(), Vec2(-40.0f, 5.0f));
  At(2.5);
  EXPECT_FALSE(input_->GetButton("Jump"));
  EXPECT_EQ(input_->pointerPosition(), Vec2(10.0f, 20.0f));
}

TEST_F(InputScriptPlay, SticksAndGamepadButtonsGoWhereAGamepadsWould) {
  Play("0 1 move=0.6,-1 look=-0.5,0.25 pad-a\n0.5 1 move=-1,0\n");
  At(0.25);
  EXPECT_FLOAT_EQ(input_->GetGamepadAxis(Engine::GamepadAxis::LeftX), 0.6f);
  EXPECT_FLOAT_EQ(input_->GetGamepadAxis(Engine::GamepadAxis::LeftY), -1.0f);
  EXPECT_FLOAT_EQ(input_->GetGamepadAxis(Engine::GamepadAxis::RightX), -0.5f);
  EXPECT_FLOAT_EQ(input_->GetGamepadAxis(Engine::GamepadAxis::RightY), 0.25f);
  // The raw axis gives a full 1 for a stick at 0.6, unlike the gamepad axis above, which keeps the
  // value.
  EXPECT_EQ(input_->GetAxisRaw("Horizontal"), 1.0f) << "through the named axis, past its dead zone";
  EXPECT_TRUE(input_->GetButton("Jump")) << "the pad's A button";
  EXPECT_EQ(input_->lastDevice(), Engine::InputDevice::Gamepad);
  At(0.75);
  EXPECT_FLOAT_EQ(input_->GetGamepadAxis(Engine::GamepadAxis::LeftX), -1.0f) << "the line listed last";
  // Both lines end at 1.0, and a stick that no line moves returns to zero instead of keeping its
  // last value.
  At(1.0);
  EXPECT_EQ(input_->GetGamepadAxis(Engine::GamepadAxis::LeftX), 0.0f) << "let go";
}

TEST_F(InputScriptPlay, TheRealInputStillComesThrough) {
  Play("0 5 right\n");
  // Stands for a real key and pointer behind the script; the script adds its keys to these and
  // does not replace them.
  inner_->QueueKeys({Key::W});
  inner_->QueuePointer(Vec2(70.0f, 80.0f), false);
  At(1.0);
  EXPECT_TRUE(input_->GetKey(Key::W));
  EXPECT_TRUE(input_->GetKey(Key::Right));
  // Losing the clock lets go of the script's key, even though its line would run until 5.
  At(std::nullopt);
  EXPECT_EQ(input_->pointerPosition(), Vec2(70.0f, 80.0f)) << "without an aim the pointer stays the real one";
  EXPECT_FALSE(input_->GetKey(Key::Right));
}

}  // namespace
}  // namespace Orvane
