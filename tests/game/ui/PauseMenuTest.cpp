// The match's pause menu on a player's peer, in a match with two bots: the key "Pause" (Escape, a gamepad's
// Start) opens and closes it and the combatant stands meanwhile; the keys and a pad move the mark and press it;
// clicks work its buttons; Sound and Music switch the stored preferences; on the on-screen controls only their
// pause button opens it; Leave match goes back to the main menu; every press clicks, once, after its effect.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "engine/audio/Audio.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/ui/UIButton.h"
#include "game/GameContent.h"
#include "game/combat/ControlsManager.h"
#include "game/combat/PlayerController.h"
#include "game/harness/MatchFixture.h"
#include "game/harness/MultiPeerHarness.h"
#include "game/match/GameManager.h"
#include "game/session/StoredKeys.h"
#include "game/ui/PauseMenu.h"

namespace Orvane {
namespace {

using Engine::Key;
using Item = PauseMenu::Item;
using Testing::MatchFixture;
using Testing::MatchRoomSetup;
using Testing::MultiPeerHarness;

// Button rectangles are worked out for this size. It has to match the size the peer's interface is
// laid out for, or the clicks and touches would land beside the buttons.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Runs a match with one player peer, Ann, and two bots, and feeds that peer scripted input. A test
// calls Start() first, because menu_ and ann_ are null until then.
class PauseMenuTest : public ::testing::Test {
 protected:
  PauseMenuTest() : match_(harness_, 1) {
    auto input = std::make_unique<Engine::ScriptedInputBackend>();
    // The next line gives the backend away, so its plain pointer is kept here for queueing input;
    // the fixture doesn't own it.
    input_ = input.get();
    match_.peer(0).input().SetBackend(std::move(input));
    // Both switches start at 1, so one press or click has to leave 0 whatever the defaults are.
    match_.peer(0).prefs().SetInt(StoredKeys::kSound, 1);
    match_.peer(0).prefs().SetInt(StoredKeys::kMusic, 1);
  }

  /// Starts the match and runs it until the combatants move.
  void Start() {
    ASSERT_TRUE(match_.StartMatch(MatchRoomSetup::Of({"Ann"}, {"Rex", "Nova"})));
    const auto fighting = [&] {
      // Early in the match the manager or its player may not exist yet, so they are tested before
      // anything is read through them.
      const GameManager* gm = match_.gm(0);
      return gm && gm->ourPlayer && gm->startTime != 0.0 && gm->elapsedTime >= 0.5 && gm->moveControll;
    };
    ASSERT_TRUE(harness_.StepUntil(fighting, 1200));
    menu_ = match_.On(0, [&] { return match_.peer(0).scene().FindObjectOfType<PauseMenu>(); });
    ASSERT_NE(menu_, nullptr);
    ann_ = match_.gm(0)->ourPlayer;
  }
  // The second frame releases the key, so two taps of the same key in a row count as two presses
  // and not as one long hold.
  void Tap(Key key) {
    input_->QueueTap({key});
    harness_.Step(2);  // and a frame with nothing held
  }
  Engine::Vec2 CentreOf(Item item) const { return menu_->button(item).RectOn(kWidth, kHeight).center(); }
  void Click(Item item) {
    input_->QueueClick(CentreOf(item));
    harness_.Step(2);
  }
  int Stored(const char* key) { return match_.peer(0).prefs().GetInt(key); }
  float AnnX() const { return ann_->transform().position().x; }

  // Declared before match_, whose constructor takes it: members are built in this order and
  // destroyed in reverse.
  MultiPeerHarness harness_;
  MatchFixture match_;
  Engine::ScriptedInputBackend* input_ = nullptr;
  PauseMenu* menu_ = nullptr;
  PlayerController* ann_ = nullptr;
};

TEST_F(PauseMenuTest, TheKeyOpensAndClosesItAndTheCombatantStandsMeanwhile) {
  Start();
  EXPECT_FALSE(menu_->isMenuShown());
  EXPECT_FALSE(menu_->panel().activeSelf());
  // As many frames are queued as are stepped, so the queue is used up when the next keys are added
  // and those take effect in the next frame.
  input_->QueueKeys({Key::D}, 20);
  harness_.Step(20);
  ASSERT_EQ(ann_->xInput, 1.0f);

  // Right stays held in the frame that opens the menu, so an xInput of 0 comes from the menu and
  // not from a released key.
  input_->QueueKeys({Key::D, Key::Escape});
  harness_.Step(1);
  EXPECT_TRUE(menu_->isMenuShown());
  EXPECT_TRUE(menu_->panel().activeSelf());
  EXPECT_EQ(ann_->xInput, 0.0f) << "in the very frame it opens";
  const float x = AnnX();
  input_->QueueKeys({Key::D}, 30);
  harness_.Step(30);
  EXPECT_TRUE(menu_->isMenuShown()) << "open until asked to close";
  EXPECT_EQ(ann_->xInput, 0.0f);
  EXPECT_NEAR(AnnX(), x, 0.05f) << "standing, though right is held";

  input_->QueueKeys({Key::D, Key::Escape});
  harness_.Step(1);
  EXPECT_FALSE(menu_->isMenuShown());
  EXPECT_FALSE(menu_->panel().activeSelf());
  input_->QueueKeys({Key::D}, 10);
  harness_.Step(10);
  EXPECT_EQ(ann_->xInput, 1.0f);
  // The bound of 0.2 lies well beyond the 0.05 allowed for standing still, so settling can't pass
  // for running.
  EXPECT_GT(AnnX(), x + 0.2f) << "running again";
}

// One set of keys for working the menu; the same test runs once with each set.
struct HandsCase {
  const char* name;
  Key pause, down, up, press;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise print the struct's raw bytes.
void PrintTo(const HandsCase& c, std::ostream* os) { *os << c.name; }

// PauseMenuTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class PauseMenuHands : public PauseMenuTest, public ::testing::WithParamInterface<HandsCase> {};

// Down twice to Sound, press; down to Music, press twice; up past the top to Leave, down to Resume, press.
TEST_P(PauseMenuHands, MoveTheMarkAndPressTheMarkedButton) {
  const HandsCase& hands = GetParam();
  Start();
  Tap(hands.pause);
  ASSERT_TRUE(menu_->isMenuShown());
  EXPECT_EQ(menu_->marked(), Item::Resume);
  EXPECT_EQ(menu_->button(Item::Sound).label, "Sound: On");
  EXPECT_EQ(menu_->button(Item::Fullscreen).label, "Fullscreen: Off") << "no window here";

  Tap(hands.down);
  Tap(hands.down);
  EXPECT_EQ(menu_->marked(), Item::Sound);
  Tap(hands.press);
  EXPECT_EQ(Stored(StoredKeys::kSound), 0);
  EXPECT_EQ(menu_->button(Item::Sound).label, "Sound: Off");
  EXPECT_EQ(Stored(StoredKeys::kMusic), 1) << "one switch at a time";
  EXPECT_TRUE(menu_->isMenuShown()) << "a switch leaves the menu open";

  Tap(hands.down);
  Tap(hands.press);
  EXPECT_EQ(Stored(StoredKeys::kMusic), 0);
  EXPECT_EQ(menu_->button(Item::Music).label, "Music: Off");
  Tap(hands.press);
  EXPECT_EQ(Stored(StoredKeys::kMusic), 1);

  // The mark is on Music. Two downs led from Resume to Sound, so one item lies between them: the
  // four ups reach Sound, that item, Resume and then, going round, Leave.
  for (int i = 0; i < 4; ++i) Tap(hands.up);
  EXPECT_EQ(menu_->marked(), Item::Leave) << "up from the top goes round to the bottom";
  Tap(hands.down);
  EXPECT_EQ(menu_->marked(), Item::Resume);
  // The height is taken before the press, and ten more frames follow it, so a jump set off by the
  // same press would have time to show.
  const float y = ann_->transform().position().y;
  Tap(hands.press);
  EXPECT_FALSE(menu_->isMenuShown());
  harness_.Step(10);
  EXPECT_NEAR(ann_->transform().position().y, y, 0.05f) << "the press that resumed is not a jump";
  EXPECT_TRUE(match_.peer(0).net().client().InRoom());

  Tap(hands.pause);
  EXPECT_EQ(menu_->marked(), Item::Resume) << "each opening marks Resume";
}

INSTANTIATE_TEST_SUITE_P(
    ControlsCases, PauseMenuHands,
    ::testing::Values(HandsCase{"Arrows", Key::Escape, Key::Down, Key::Up, Key::Return},
                      HandsCase{"WasdAndSpace", Key::Escape, Key::S, Key::W, Key::Space},
                      HandsCase{"Gamepad", Key::GamepadStart, Key::GamepadDpadDown, Key::GamepadDpadUp,
                                Key::GamepadA}));

TEST_F(PauseMenuTest, ClicksWorkItsButtons) {
  Start();
  Tap(Key::Escape);
  Click(Item::Music);
  EXPECT_EQ(Stored(StoredKeys::kMusic), 0);
  Click(Item::Sound);
  EXPECT_EQ(Stored(StoredKeys::kSound), 0);
  Click(Item::Fullscreen);
  EXPECT_EQ(menu_->button(Item::Fullscreen).label, "Fullscreen: Off") << "nothing to fill without a window";
  Click(Item::Resume);
  EXPECT_FALSE(menu_->isMenuShown());
  EXPECT_FALSE(ann_->shooting) << "the clicks went to the menu, not to the gun";
}

// After its effect: switching the sound off is not heard, switching it on is.
TEST_F(PauseMenuTest, EveryPressClicksOnceAfterItsEffect) {
  Start();
  const auto clicks = [&] {
    return dynamic_cast<const Engine::NullAudio&>(match_.peer(0).audio()).playedCount(PauseMenu::kClickSound);
  };
  const int before = clicks();
  Tap(Key::Escape);
  EXPECT_EQ(clicks(), before) << "opening is no press";
  Click(Item::Music);
  EXPECT_EQ(clicks(), before + 1);
  Click(Item::Sound);
  ASSERT_EQ(Stored(StoredKeys::kSound), 0);
  EXPECT_EQ(clicks(), before + 1) << "the sound went off before the click";
  Tap(Key::Down);
  Tap(Key::Down);
  ASSERT_EQ(menu_->marked(), Item::Sound);
  Tap(Key::Return);
  ASSERT_EQ(Stored(StoredKeys::kSound), 1);
  EXPECT_EQ(clicks(), before + 2) << "a press by key clicks as a click does";
  Click(Item::Resume);
  EXPECT_FALSE(menu_->isMenuShown());
  EXPECT_EQ(clicks(), before + 3);
}

TEST_F(PauseMenuTest, OnTheOnScreenControlsOnlyTheirPauseButtonOpensIt) {
  Start();
  // Set before any touch, so the flag alone has to keep Escape from opening the menu.
  match_.gm(0)->useMobileControls = true;
  Tap(Key::Escape);
  EXPECT_FALSE(menu_->isMenuShown()) << "the key is left to the device";

  // The manager holds its controls under another type; the cast gives null if they are not a
  // ControlsManager, which the next line catches before they are used.
  const auto* controls = dynamic_cast<ControlsManager*>(match_.gm(0)->controlsManager);
  ASSERT_NE(controls, nullptr);
  const auto* pause = controls->touchPanel->transform().Find("PauseButton")->object().GetComponent<Engine::UIWidget>();
  const Engine::Vec2 at = pause->RectOn(kWidth, kHeight).center();
  using Engine::TouchEventKind;
  // Down and Up carry the same id, which makes them one finger's tap. The later tap on Resume uses
  // id 2 and so counts as another finger.
  input_->QueueTouches({{1, TouchEventKind::Down, at}, {1, TouchEventKind::Up, at}});
  harness_.Step(2);
  EXPECT_EQ(controls->mode(), ControlsMode::Touch) << "the touch brought the on-screen controls";
  EXPECT_TRUE(menu_->isMenuShown());

  const Engine::Vec2 resume = CentreOf(Item::Resume);
  input_->QueueTouches({{2, TouchEventKind::Down, resume}, {2, TouchEventKind::Up, resume}});
  harness_.Step(2);
  EXPECT_FALSE(menu_->isMenuShown());
}

TEST_F(PauseMenuTest, LeaveMatchLeavesTheRoomForTheMainMenu) {
  Start();
  Tap(Key::Escape);
  Click(Item::Leave);
  // Leaving takes a number of frames, so the room is checked only once the main menu is there; 600
  // steps is the limit.
  ASSERT_TRUE(harness_.StepUntil(
      [&] { return match_.peer(0).scene().name() == GameContent::kMainMenuScene; }, 600));
  EXPECT_FALSE(match_.peer(0).net().client().InRoom());
}

}  // namespace
}  // namespace Orvane
