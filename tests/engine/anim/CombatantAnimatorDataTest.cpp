/*
 * Loads the combatant's animator controller from its data file and plays it on a bare Animator.
 * The fixture's Frame writes the per-frame booleans and ticks the application, while the tests set
 * the event parameters by hand between frames. The result is read back as state names: layer 0 is
 * the body, layer 1 the arms, and the last test also looks at layer 2. A parameter takes effect at
 * the next tick, so the state checks come after a Frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/log/LogCapture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"

// The combatant's state machine as the combatant drives it: the parameters it sets each frame and on events.
namespace Engine {
namespace {

const std::filesystem::path kFile = std::filesystem::path(ORVANE_DATA_DIR) / "anim" / "combatant.animator.json";

class CombatantAnimator : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use controller_ and
  // animator_ without checking them.
  void SetUp() override {
    std::string error;
    controller_ = AnimatorController::Load(kFile, error);
    ASSERT_TRUE(controller_) << error;
    animator_ = &app_.scene().CreateObject("Body").AddComponent<Animator>();
    animator_->SetController(controller_);
  }
  // One frame as the combatant's tail writes it: the booleans, then the playback speed.
  void Frame(bool run, bool falling, bool dead = false) {
    // Idle is written false on each frame and the tests still reach the idle state, so that state
    // doesn't need this parameter to be true. Jump and health are left alone here and keep the
    // value a test gave them.
    animator_->SetBool("Idle", false);
    animator_->SetBool("Run", run);
    animator_->SetBool("DieBack", dead);
    animator_->SetBool("Falling", falling);
    animator_->speed = 1.0f;
    app_.Tick(1.0 / 60.0);
  }
  const std::string& Body() const { return animator_->currentStateName(0); }
  const std::string& Arms() const { return animator_->currentStateName(1); }

  Application app_;
  // Declared after app_ because it is built from it; members are destroyed in reverse order, so
  // the scope ends before its application.
  Application::Scope scope_{app_};
  std::shared_ptr<const AnimatorController> controller_;
  Animator* animator_ = nullptr;
};

TEST_F(CombatantAnimator, HasEveryParameterTheCombatantSetsWithItsType) {
  const std::pair<const char*, AnimatorParameterType> expected[] = {
      {"Run", AnimatorParameterType::Bool},     {"Jump", AnimatorParameterType::Bool},
      {"Idle", AnimatorParameterType::Bool},    {"Falling", AnimatorParameterType::Bool},
      {"DieBack", AnimatorParameterType::Bool}, {"health", AnimatorParameterType::Bool},
  };
  for (const auto& [name, type] : expected) {
    const int index = controller_->FindParameter(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(controller_->parameters()[static_cast<size_t>(index)].type, type) << name;
  }
  Base::LogCapture log(app_.log());
  Frame(true, false);
  animator_->SetBool("Jump", true);
  animator_->SetBool("health", false);
  // lines()[0] is evaluated only when the check fails, and then there is at least one line.
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(CombatantAnimator, RunsJumpsFallsAndLands) {
  Frame(false, false);
  EXPECT_EQ(Body(), "idle");
  Frame(true, false);
  EXPECT_EQ(Body(), "run");
  animator_->SetBool("Jump", true);  // Jump() or thrust input
  Frame(false, false);
  EXPECT_EQ(Body(), "jump");
  // 30 ticks of 1/60 s make half a second, enough for jump to play out. Jump is still true, as
  // Frame doesn't clear it.
  for (int i = 0; i < 30; ++i) Frame(false, false);
  EXPECT_EQ(Body(), "thrust");
  animator_->SetBool("Jump", false);
  Frame(false, true);
  EXPECT_EQ(Body(), "fall");
  animator_->SetTrigger("Land");
  Frame(false, false);
  EXPECT_EQ(Body(), "land");
  for (int i = 0; i < 30; ++i) Frame(false, false);
  EXPECT_EQ(Body(), "idle");
}

TEST_F(CombatantAnimator, DeathHoldsWhateverElseIsSet) {
  Frame(true, false);
  Frame(true, false, true);
  EXPECT_EQ(Body(), "dead");
  EXPECT_EQ(Arms(), "lowered");
  animator_->SetTrigger("Land");
  animator_->SetTrigger("Fire");
  animator_->SetBool("health", true);
  for (int i = 0; i < 120; ++i) Frame(true, true, true);
  EXPECT_EQ(Body(), "dead");
  EXPECT_EQ(Arms(), "lowered");
}

TEST_F(CombatantAnimator, HealthKitLowersTheArmsUntilItEnds) {
  animator_->SetBool("health", true);
  Frame(false, false);
  EXPECT_EQ(Body(), "heal");
  EXPECT_EQ(Arms(), "lowered");
  animator_->SetBool("health", false);
  Frame(false, false);
  EXPECT_EQ(Body(), "idle");
  EXPECT_EQ(Arms(), "aim");
}

TEST_F(CombatantAnimator, ActionsPlayOnTheArmsOverTheRunningLegs) {
  Frame(true, false);
  animator_->SetTrigger("Fire");
  Frame(true, false);
  EXPECT_EQ(Arms(), "fire");
  EXPECT_EQ(Body(), "run");
  animator_->SetTrigger("Fire");  // the next shot restarts the recoil
  Frame(true, false);
  EXPECT_EQ(Arms(), "fire");
  // Both shots give the same state name, so only the time can show that the second one started
  // over.
  EXPECT_FLOAT_EQ(animator_->normalizedTime(1), 0.0f);
  for (int i = 0; i < 20; ++i) Frame(true, false);
  EXPECT_EQ(Arms(), "aim");
  animator_->SetInteger("EmoteId", 2);
  animator_->SetTrigger("Emote");
  Frame(false, false);
  EXPECT_EQ(Arms(), "emote2");
  animator_->SetTrigger("Hurt");
  Frame(false, false);
  EXPECT_EQ(animator_->currentStateName(2), "hurt");
}

}  // namespace
}  // namespace Engine
