#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Application.h"
#include "engine/input/ScriptedInputBackend.h"
#include "KeyNames.h"

namespace Engine {
namespace {

constexpr float kAxisSpeed = 3.0f;  // units per second, as games expect of a smoothed axis
constexpr double kDt = 0.1;

class InputFixture : public ::testing::Test {
 protected:
  InputFixture() {
    auto backend = std::make_unique<ScriptedInputBackend>();
    script_ = backend.get();
    ApplicationOptions options;
    options.input = std::move(backend);
    app_ = std::make_unique<Application>(std::move(options));
  }
  const Input& input() { return app_->input(); }
  void Frame() { app_->Tick(kDt); }

  ScriptedInputBackend* script_;
  std::unique_ptr<Application> app_;
};

using InputAxes = InputFixture;

TEST_F(InputAxes, SmoothedAxisRisesAtItsSpeedAndStopsAtOne) {
  script_->QueueKeys({Key::D}, 5);
  for (int frame = 1; frame <= 5; ++frame) {
    Frame();
    EXPECT_NEAR(input().GetAxis("Horizontal"), std::min(1.0f, kAxisSpeed * static_cast<float>(kDt) * frame), 1e-5f)
        << "frame " << frame;
    EXPECT_EQ(input().GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_EQ(input().GetAxis("Vertical"), 0.0f);
  }
}

TEST_F(InputAxes, ReversalSnapsToZeroThenMovesAndReleaseFallsBack) {
  const float step = kAxisSpeed * static_cast<float>(kDt);
  script_->QueueKeys({Key::Up}, 4);
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_FLOAT_EQ(input().GetAxis("Vertical"), 1.0f);
  script_->QueueKeys({Key::S}, 1);
  Frame();
  EXPECT_NEAR(input().GetAxis("Vertical"), -step, 1e-5f);  // from 0, not from 1
  script_->QueueKeys({Key::S}, 1);
  Frame();
  EXPECT_NEAR(input().GetAxis("Vertical"), -2 * step, 1e-5f);
  script_->QueueKeys({}, 1);
  Frame();
  EXPECT_NEAR(input().GetAxis("Vertical"), -step, 1e-5f);  // back towards 0 at the same speed
  EXPECT_EQ(input().GetAxisRaw("Vertical"), 0.0f);
  Frame();
  Frame();
  EXPECT_EQ(input().GetAxis("Vertical"), 0.0f);
}

TEST_F(InputAxes, UnknownAxisIsZero) {
  script_->QueueKeys({Key::D, Key::W}, 2);
  Frame();
  EXPECT_EQ(input().GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(input().GetAxisRaw("Mouse X"), 0.0f);
}

struct RawCase {
  std::vector<Key> keys;
  float horizontal;
  float vertical;
};

// Named by the held keys and the non-zero axes, e.g. "D+Down->Horizontal=1,Vertical=-1" or "A+D->0".
void PrintTo(const RawCase& c, std::ostream* os) {
  if (c.keys.empty()) *os << "none";
  for (size_t i = 0; i < c.keys.size(); ++i) *os << (i ? "+" : "") << KeyName(c.keys[i]);
  *os << "->";
  if (c.horizontal == 0 && c.vertical == 0) *os << "0";
  if (c.horizontal != 0) *os << "Horizontal=" << c.horizontal;
  if (c.vertical != 0) *os << (c.horizontal != 0 ? "," : "") << "Vertical=" << c.vertical;
}

class InputRawAxis : public InputFixture, public ::testing::WithParamInterface<RawCase> {};

TEST_P(InputRawAxis, KeysGiveMinusOneZeroOrOne) {
  InputState state;
  for (Key key : GetParam().keys) state.Set(key, true);
  script_->Queue(state);
  Frame();
  EXPECT_EQ(input().GetAxisRaw("Horizontal"), GetParam().horizontal);
  EXPECT_EQ(input().GetAxisRaw("Vertical"), GetParam().vertical);
}

INSTANTIATE_TEST_SUITE_P(InputCases, InputRawAxis,
    ::testing::Values(RawCase{{}, 0, 0}, RawCase{{Key::D}, 1, 0}, RawCase{{Key::Right}, 1, 0},
                      RawCase{{Key::A}, -1, 0}, RawCase{{Key::Left}, -1, 0}, RawCase{{Key::A, Key::D}, 0, 0},
                      RawCase{{Key::Left, Key::D}, 0, 0}, RawCase{{Key::A, Key::Left}, -1, 0},
                      RawCase{{Key::W}, 0, 1}, RawCase{{Key::Up}, 0, 1}, RawCase{{Key::S}, 0, -1},
                      RawCase{{Key::Down}, 0, -1}, RawCase{{Key::Up, Key::S}, 0, 0},
                      RawCase{{Key::D, Key::Down}, 1, -1}, RawCase{{Key::Q, Key::E}, 0, 0}));

struct ButtonCase {
  const char* button;
  Key key;
};

// Named by the key and the button it drives, e.g. "Mouse0->Fire1".
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << KeyName(c.key) << "->" << c.button; }

class InputButtons : public InputFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(InputButtons, HeldEveryFrameDownAndUpOnlyOnce) {
  script_->QueueKeys({GetParam().key}, 2);
  script_->QueueKeys({}, 2);
  const bool held[] = {true, true, false, false};
  const bool down[] = {true, false, false, false};
  const bool up[] = {false, false, true, false};
  for (int frame = 0; frame < 4; ++frame) {
    Frame();
    EXPECT_EQ(input().GetButton(GetParam().button), held[frame]) << "frame " << frame;
    EXPECT_EQ(input().GetButtonDown(GetParam().button), down[frame]) << "frame " << frame;
    EXPECT_EQ(input().GetButtonUp(GetParam().button), up[frame]) << "frame " << frame;
    EXPECT_EQ(input().GetKey(GetParam().key), held[frame]);
    EXPECT_EQ(input().GetKeyDown(GetParam().key), down[frame]);
    EXPECT_EQ(input().GetKeyUp(GetParam().key), up[frame]);
  }
}

INSTANTIATE_TEST_SUITE_P(InputCases, InputButtons,
                         ::testing::Values(ButtonCase{"Jump", Key::Space}, ButtonCase{"Fire1", Key::Mouse0},
                                           ButtonCase{"Fire1", Key::LeftControl}, ButtonCase{"Fire2", Key::Mouse1},
                                           ButtonCase{"Fire3", Key::Mouse2}));

TEST_F(InputFixture, UnknownButtonIsNeverPressed) {
  script_->QueueKeys({Key::Space, Key::Mouse0, Key::Mouse1, Key::Mouse2}, 1);
  script_->QueueKeys({}, 1);
  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    EXPECT_FALSE(input().GetButton("Fly"));
    EXPECT_FALSE(input().GetButtonDown("Fly"));
    EXPECT_FALSE(input().GetButtonUp("Fly"));
  }
}

TEST_F(InputFixture, DigitsAndMenuKeysGoDownOnce) {
  const Key keys[] = {Key::Alpha1, Key::Alpha2, Key::Alpha3, Key::Alpha4, Key::Alpha5, Key::Tab, Key::Escape};
  for (Key key : keys) script_->QueueKeys({key}, 2);
  for (Key key : keys) {
    Frame();
    for (Key other : keys) EXPECT_EQ(input().GetKeyDown(other), other == key);
    Frame();
    EXPECT_TRUE(input().GetKey(key));
    EXPECT_FALSE(input().GetKeyDown(key));
  }
}

TEST_F(InputFixture, PointerPositionAndPress) {
  script_->QueuePointer({10.0f, 20.0f}, false);
  script_->QueuePointer({30.0f, 40.0f}, true, 2);
  script_->QueuePointer({50.0f, 60.0f}, false);
  Frame();
  EXPECT_EQ(input().pointerPosition(), Vec2(10.0f, 20.0f));
  EXPECT_FALSE(input().pointerHeld());
  Frame();
  EXPECT_EQ(input().pointerPosition(), Vec2(30.0f, 40.0f));
  EXPECT_TRUE(input().pointerWentDown());
  EXPECT_TRUE(input().GetButtonDown("Fire1"));
  Frame();
  EXPECT_TRUE(input().pointerHeld());
  EXPECT_FALSE(input().pointerWentDown());
  Frame();
  EXPECT_TRUE(input().pointerWentUp());
  Frame();  // nothing queued: the pointer stays where it was
  EXPECT_EQ(input().pointerPosition(), Vec2(50.0f, 60.0f));
  EXPECT_FALSE(input().pointerWentUp());
  EXPECT_EQ(script_->pending(), 0);
}

TEST_F(InputFixture, KeysQueuedAfterThePointerKeepItsPosition) {
  script_->QueuePointer({70.0f, 80.0f}, false);
  script_->QueueKeys({Key::Space});
  Frame();
  Frame();
  EXPECT_EQ(input().pointerPosition(), Vec2(70.0f, 80.0f));
  EXPECT_TRUE(input().GetKey(Key::Space));
}

TEST_F(InputFixture, TypedTextIsReportedInOneFrame) {
  InputState typing;
  typing.text = "gg";
  script_->Queue(typing, 2);
  Frame();
  EXPECT_EQ(input().typedText(), "gg");
  Frame();
  EXPECT_EQ(input().typedText(), "");
}

TEST_F(InputFixture, QuitReachesTheApplication) {
  Frame();
  EXPECT_FALSE(app_->quitRequested());
  script_->QueueQuit();
  Frame();
  EXPECT_TRUE(app_->quitRequested());
}

}  // namespace
}  // namespace Engine
