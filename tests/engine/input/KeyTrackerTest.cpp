#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/input/KeyTracker.h"
#include "KeyNames.h"

namespace Engine {
namespace {

// One poll: the presses (+) and releases (-) of the key in order, e.g. "+-" for a tap between two frames.
struct TapCase {
  const char* name;
  Key key;
  std::vector<std::string> polls;
  std::string frames;  ///< per frame: 'D' went down, 'H' held, 'U' went up, '.' released
};

void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name << "_" << KeyName(c.key); }

InputState Poll(Key key, const std::string& changes, bool& held) {
  InputState state;
  for (char change : changes) {
    held = change == '+';
    state.Transition(key, held);
  }
  state.Set(key, held);
  return state;
}

char Observed(const KeyTracker& keys, Key key) {
  if (keys.wentDown(key)) return 'D';
  if (keys.wentUp(key)) return 'U';
  return keys.held(key) ? 'H' : '.';
}

class KeyTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(KeyTaps, EveryPressAndReleaseReachesAFrame) {
  const TapCase& c = GetParam();
  KeyTracker keys;
  bool held = false;
  std::string frames;
  for (size_t i = 0; i < c.frames.size(); ++i) {
    keys.Advance(i < c.polls.size() ? Poll(c.key, c.polls[i], held) : Poll(c.key, "", held));
    frames += Observed(keys, c.key);
    EXPECT_FALSE(keys.held(Key::Space) && c.key != Key::Space) << "other keys stay released";
  }
  EXPECT_EQ(frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Input, KeyTaps,
    ::testing::Values(
        TapCase{"TapBetweenTwoFrames", Key::Space, {"+-"}, "DU.."},
        TapCase{"ClickBetweenTwoFrames", Key::Mouse0, {"+-"}, "DU.."},
        TapCase{"RightClickBetweenTwoFrames", Key::Mouse1, {"", "+-"}, ".DU."},
        TapCase{"GamepadTapBetweenTwoFrames", Key::GamepadA, {"+-"}, "DU.."},
        TapCase{"TriggerPulledAndLetGo", Key::GamepadRightTrigger, {"+-"}, "DU.."},
        TapCase{"HeldOverFrames", Key::D, {"+", "", "", "-"}, "DHHU."},
        TapCase{"LetGoAndPressedAgainBetweenFrames", Key::D, {"+", "-+", "", "", "-"}, "DUDHU."},
        TapCase{"TwoTapsBetweenTwoFrames", Key::Alpha1, {"+-+-"}, "DUDU.."},
        TapCase{"TapAndPressBetweenFrames", Key::Alpha2, {"+-+", "", "-"}, "DUDU."},
        TapCase{"TapWhileAnEarlierTapIsStillShown", Key::Q, {"+-", "+-"}, "DUDU."},
        // Mashed faster than frames: the oldest presses go, in pairs, so it settles within a few frames.
        TapCase{"TwentyTapsInOnePoll", Key::E,
                {"+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-"}, "DUDUDUDU.."},
        // A release the backend never saw pressed (the key went down before it listened) changes nothing.
        TapCase{"StrayRelease", Key::W, {"-", "+-"}, ".DU."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTracker, SamplingBackendsCountChangesOfTheHeldState) {
  KeyTracker keys;
  InputState state;
  state.Set(Key::A, true);
  keys.Advance(state);
  EXPECT_TRUE(keys.wentDown(Key::A));
  keys.Advance(state);
  EXPECT_TRUE(keys.held(Key::A));
  EXPECT_FALSE(keys.wentDown(Key::A));
  keys.Advance(InputState{});
  EXPECT_TRUE(keys.wentUp(Key::A));
}

TEST(KeyTracker, TheHeldStateAtThePollsEndWins) {
  // A backend whose transitions miss a press still ends with the key held as it reports.
  KeyTracker keys;
  InputState state;
  state.transitions.push_back({Key::S, false});
  state.Set(Key::S, true);
  keys.Advance(state);
  EXPECT_TRUE(keys.wentDown(Key::S));
  state.transitions.clear();
  keys.Advance(state);
  EXPECT_TRUE(keys.held(Key::S));
  EXPECT_FALSE(keys.wentDown(Key::S));
}

}  // namespace
}  // namespace Engine
