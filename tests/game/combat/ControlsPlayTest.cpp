// Each kind of control plays a match end to end, its input coming through SDL's own event queue as a real
// window's does: keyboard and mouse, a gamepad (SDL's virtual joystick, plugged in during the match), fingers on
// the on-screen controls (several at once), and the mouse working them as one finger. With each, the local
// combatant moves, aims, fires, throws a grenade, strikes, uses a health kit and emotes, and the pause menu
// opens.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/ui/UIWidget.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/ControlsManager.h"
#include "game/combat/Joystick.h"
#include "game/combat/PlayerController.h"
#include "game/combat/SdlEvents.h"
#include "game/match/GameManager.h"
#include "game/ui/PauseMenu.h"

namespace Orvane {
namespace {

using Engine::Vec2;

// One scripted test runs once for each value of Hands, which decides the SDL events that every
// step of the script turns into. Move, AimLeft, Fire and Tap post those events, and f_.Step then
// runs the frames in which the match reacts, so an expectation about an action needs a Step before
// it. SetUp swaps in the SDL backend before the match starts, then hands the game manager the
// scene's own controls. Widget positions, the screen mapping and the posted events share this one
// screen size, which is what makes a finger land on the button it aims for.
constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;
using Testing::SdlEvents;
using Testing::VirtualPad;

// The order matters: PrintTo and the table of expected modes at the end of the test are indexed by
// these values.
enum class Hands { KeyboardMouse, Gamepad, Fingers, MouseOnScreenControls };
// Tap indexes its tables of keys, pad buttons and widget names by these values, so a new action
// needs an entry at the same place in each of them.
enum class Action { Grenade, Melee, HealthKit, Emote, Pause };

void PrintTo(Hands hands, std::ostream* os) {
  const char* names[] = {"KeyboardMouse", "Gamepad", "Fingers", "MouseOnScreenControls"};
  *os << names[static_cast<int>(hands)];
}

class ControlsPlay : public ::testing::TestWithParam<Hands> {
 protected:
  void SetUp() override {
    // SDL keeps one event queue for the whole process, so events left over from an earlier test
    // would otherwise be played into this match.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const auto screen = Engine::ScreenMapping::Filling([] { return Vec2(kWidth, kHeight); });
    f_.peer(0).input().SetBackend(std::make_unique<Engine::SdlInputBackend>(screen));
    ASSERT_TRUE(f_.Start({"Ann"}, {"Rex"}));
    GameManager& gm = f_.gm(0);
    controls_ = f_.On(0, [&] { return f_.peer(0).scene().FindObjectOfType<ControlsManager>(); });
    menu_ = f_.On(0, [&] { return f_.peer(0).scene().FindObjectOfType<PauseMenu>(); });
    ASSERT_NE(controls_, nullptr);
    ASSERT_NE(menu_, nullptr);
    gm.controlsManager = controls_;  // the match's own controls, not the fixture's scripted ones
    // The mouse works the on-screen controls only when touch controls are chosen. Fingers need no
    // such setting, since the first touch switches the mode by itself.
    if (GetParam() == Hands::MouseOnScreenControls) {
      gm.useMobileControls = true;
      controls_->SetMobileControls(true);
    }
    ann_ = f_.Combatant(0, "Ann");
    ASSERT_NE(ann_, nullptr);
    if (GetParam() == Hands::Gamepad) {
      pad_ = std::make_unique<VirtualPad>();
      ASSERT_TRUE(pad_->plugged());
      // The pad is plugged in while the match is running, and these frames let the backend notice
      // it before the first stick event.
      f_.Step(2);
    }
  }

  // --- What each kind of hand does -----------------------------------------------------------------------------
  void Move(bool on) {
    switch (GetParam()) {
      case Hands::KeyboardMouse: return SdlEvents::Key(SDL_SCANCODE_D, on);
      // SDL's axes are signed 16-bit numbers, so 32767 is fully right and 0 is the centre.
      case Hands::Gamepad: return pad_->Axis(SDL_CONTROLLER_AXIS_LEFTX, on ? 32767 : 0);
      // Moving, aiming, firing and tapping use finger ids 1 to 4, so they count as separate
      // fingers even if they overlap.
      case Hands::Fingers: return events_.Finger(1, on, StickCentre(controls_->moveStick) + Vec2(100.0f, 0.0f));
      case Hands::MouseOnScreenControls:
        return events_.MouseButton(on, StickCentre(controls_->moveStick) + Vec2(100.0f, 0.0f));
    }
  }
  /// Aims to the left of the combatant (a stick let go springs back; the pad's aim stays).
  void AimLeft(bool on) {
    switch (GetParam()) {
      // A mouse has nothing to let go of, so both calls move the pointer to the left of the
      // combatant, wherever it stands by then.
      case Hands::KeyboardMouse: return events_.MouseMotion(LeftOfAnn());
      case Hands::Gamepad: return pad_->Axis(SDL_CONTROLLER_AXIS_RIGHTX, on ? -32768 : 0);
      case Hands::Fingers: return events_.Finger(2, on, StickCentre(controls_->shootStick) - Vec2(100.0f, 0.0f));
      case Hands::MouseOnScreenControls:
        return events_.MouseButton(on, StickCentre(controls_->shootStick) - Vec2(100.0f, 0.0f));
    }
  }
  void Fire(bool on) {
    switch (GetParam()) {
      // The click lands on the point aimed at, so pressing the button does not turn the aim
      // elsewhere.
      case Hands::KeyboardMouse: return events_.MouseButton(on, LeftOfAnn());
      case Hands::Gamepad:
        // A trigger at rest does not read 0 as a centred stick does, so letting go needs its own
        // value.
        return pad_->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, on ? 32767 : VirtualPad::kTriggerReleased);
      case Hands::Fingers: return events_.Finger(3, on, ButtonCentre("FireButton"));
      case Hands::MouseOnScreenControls: return events_.MouseButton(on, ButtonCentre("FireButton"));
    }
  }
  /// Presses and releases within one frame.
  void Tap(Action action) {
    const int i = static_cast<int>(action);
    switch (GetParam()) {
      case Hands::KeyboardMouse: {
        // Listed in the order of Action: HealthKit is 2, which picks SDL_SCANCODE_H.
        const SDL_Scancode keys[] = {SDL_SCANCODE_E, SDL_SCANCODE_Q, SDL_SCANCODE_H, SDL_SCANCODE_1,
                                     SDL_SCANCODE_ESCAPE};
        SdlEvents::Key(keys[i], true);
        return SdlEvents::Key(keys[i], false);
      }
      case Hands::Gamepad: {
        if (action == Action::Grenade) {
          pad_->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
          return pad_->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, VirtualPad::kTriggerReleased);
        }
        // The grenade is thrown with a trigger, which is an axis, and has been dealt with above.
        // The invalid entry only fills its slot, so that Melee, with value 1, still finds the X
        // button.
        const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_BUTTON_X,
                                                    SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                    SDL_CONTROLLER_BUTTON_START};
        pad_->Button(buttons[i], true);
        return pad_->Button(buttons[i], false);
      }
      case Hands::Fingers:
      case Hands::MouseOnScreenControls: {
        const char* names[] = {"GrenadeButton", "MeleeButton", "HealthKitButton", "Emote1Button", "PauseButton"};
        const Vec2 at = ButtonCentre(names[i]);
        if (GetParam() == Hands::Fingers) {
          events_.Finger(4, true, at);
          return events_.Finger(4, false, at);
        }
        events_.MouseButton(true, at);
        return events_.MouseButton(false, at);
      }
    }
  }

  // --- Where things are on the screen ------------------------------------------------------------------------------
  static Vec2 StickCentre(const Joystick* stick) { return stick->RectOn(kWidth, kHeight).center(); }
  Vec2 ButtonCentre(const char* name) const {
    // The name must exist under the touch panel, because the child found is used without a check.
    const Engine::Transform* child = controls_->touchPanel->transform().Find(name);
    return child->object().GetComponent<Engine::UIWidget>()->RectOn(kWidth, kHeight).center();
  }
  /// Four units left of the combatant, in screen pixels.
  Vec2 LeftOfAnn() {
    // Worked out anew on each call, since the combatant moves during the script and the result
    // depends on where the camera shows it.
    return f_.On(0, [&] {
      const Engine::Camera* camera = Engine::Camera::Main(f_.peer(0).scene());
      const Engine::Vec3 at = ann_->transform().position() - Engine::Vec3(4.0f, 0.0f, 0.0f);
      return Vec2(camera->WorldToScreenPoint(at));
    });
  }
  float AnnX() const { return ann_->transform().position().x; }

  // Declared first and so destroyed last, after the pad. The raw pointers below belong to its
  // match and are not freed here.
  Testing::CombatFixture f_{1};
  ControlsManager* controls_ = nullptr;
  PauseMenu* menu_ = nullptr;
  PlayerController* ann_ = nullptr;
  SdlEvents events_{Vec2(kWidth, kHeight)};
  // Null unless the hands are a gamepad.
  std::unique_ptr<VirtualPad> pad_;
};

TEST_P(ControlsPlay, MovesAimsFiresThrowsStrikesHealsEmotesAndPauses) {
  const float startX = AnnX();
  Move(true);
  f_.Step(40);
  // Read while the push is still held. The distance is checked only after the release, once the
  // combatant has had its frames to travel.
  EXPECT_GT(ann_->xInput, 0.0f);
  Move(false);
  f_.Step(5);
  EXPECT_GT(AnnX(), startX + 0.5f) << "moved right";

  AimLeft(true);
  f_.Step(5);
  // Measured from where the combatant stands now, and by more than half a unit, so an aim that
  // merely rests on the combatant fails.
  EXPECT_LT(ann_->mousePos.x, AnnX() - 0.5f) << "aims left";
  // It has just walked to the right, so a scale of -1 must come from the aim and not from the
  // movement.
  EXPECT_EQ(ann_->transform().localScale().x, -1.0f) << "and faces the aim";
  AimLeft(false);
  f_.Step(2);

  Fire(true);
  f_.Step(3);
  EXPECT_TRUE(ann_->shooting) << "fires while held";
  Fire(false);
  f_.Step(2);
  EXPECT_FALSE(ann_->shooting);

  // Starting from two shows a double throw: a tap counted twice would leave 0, not 1.
  ann_->curGrenadeCount = 2;
  Tap(Action::Grenade);
  f_.Step(3);
  EXPECT_EQ(ann_->curGrenadeCount, 1) << "one grenade thrown";
  EXPECT_EQ(f_.CallsOf(0, "Ann", "ThrowGrenade"), 1);

  ann_->curMeleeAttackRate = 1.0f;
  Tap(Action::Melee);
  f_.Step(3);
  EXPECT_EQ(f_.CallsOf(0, "Ann", "MeleeAttack"), 1) << "one strike";

  // One kit and low health make both effects visible: the kit is spent and health rises above 40.
  // How much it heals is left open.
  ann_->curHealthCount = 1;
  ann_->health = 40;
  Tap(Action::HealthKit);
  f_.Step(3);
  EXPECT_EQ(ann_->curHealthCount, 0) << "the kit is used";
  EXPECT_GT(ann_->health, 40);

  Tap(Action::Emote);
  f_.Step(3);
  EXPECT_EQ(f_.CallsOf(0, "Ann", "Emote"), 1) << "one emote";

  EXPECT_FALSE(menu_->isMenuShown());
  Tap(Action::Pause);
  f_.Step(2);
  EXPECT_TRUE(menu_->isMenuShown()) << "paused";

  // Indexed by Hands. The last two entries are both Touch, because a mouse on the on-screen
  // controls counts as a finger.
  const ControlsMode expected[] = {ControlsMode::Keyboard, ControlsMode::Gamepad, ControlsMode::Touch,
                                   ControlsMode::Touch};
  EXPECT_EQ(controls_->mode(), expected[static_cast<int>(GetParam())]) << "the controls followed the hands";
}

INSTANTIATE_TEST_SUITE_P(ControlsCases, ControlsPlay,
                         ::testing::Values(Hands::KeyboardMouse, Hands::Gamepad, Hands::Fingers,
                                           Hands::MouseOnScreenControls));

}  // namespace
}  // namespace Orvane
