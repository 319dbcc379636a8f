/*
 * Tests the Animator's state machine alone, with no skeleton attached. The Controller helper wraps
 * a test's parameters and transitions in a one-layer document with states "a" and "b"; Use parses
 * it and hands it to the Animator on the fixture's object. From there a test sets parameters, lets
 * time pass and looks at the current state and its normalised time. Time passes in two ways:
 * Frames ticks the whole application, while Step advances the Animator by an exact number of
 * seconds. Tests about misuse capture the application's log and count the warnings.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/log/LogCapture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

// Two states, "a" and "b"; the test supplies the parameters and the transitions.
std::string Controller(const std::string& parameters, const std::string& transitions,
                       const std::string& bState = R"({"name": "b", "loop": false, "length": 0.5})") {
  // The arguments are pasted in as the contents of JSON arrays, so several entries need commas
  // between them and an empty string gives an empty array. "a" lasts 1 s and is the default state;
  // "b" lasts 0.5 s and doesn't loop unless the test passes its own.
  return R"({"parameters": [)" + parameters + R"(], "layers": [{"name": "Base", "defaultState": "a",
      "states": [{"name": "a", "animation": "idle", "length": 1.0}, )" +
         bState + R"(], "transitions": [)" + transitions + "]}]}";
}

// Gives each test a fresh application with one object, "Hero", whose Animator has no controller
// until Use is called.
class AnimatorFixture : public ::testing::Test {
 protected:
  void SetUp() override { animator_ = &app_.scene().CreateObject("Hero").AddComponent<Animator>(); }

  Animator& Use(const std::string& json) {
    std::string error;
    auto controller = AnimatorController::Parse(json, error);
    // Not an ASSERT, because GoogleTest's fatal checks return without a value and so can't be used
    // in a function that returns one.
    EXPECT_TRUE(controller) << error;
    // Puts the machine in the default state "a" with the parameters at their defaults, which the
    // tests take as their starting point.
    animator_->SetController(controller);
    return *animator_;
  }
  void Frames(int count, double dt = 0.02) {
    for (int i = 0; i < count; ++i) app_.Tick(dt);
  }

  // Must precede scope_, which is constructed from it.
  Application app_;
  Application::Scope scope_{app_};
  // Not owned: the component belongs to its object in the scene.
  Animator* animator_ = nullptr;
};

// One kind of condition, with a setter that makes it hold and one that makes it fail. Plain
// function pointers are enough, since the lambdas in the table capture nothing.
struct ConditionCase {
  const char* name;
  const char* parameter;  // its declaration
  const char* condition;
  void (*setHolding)(Animator&);
  void (*setNotHolding)(Animator&);
};

// Where a condition compares by order, the failing value lies exactly on the limit: 2 for
// "greater": 2, -2 for "less": -2, 0.5 for both float tests. This pins the comparisons as strict.
// 0.5 has an exact binary form, so rounding can't tip the float cases.
const ConditionCase kConditions[] = {
    {"BoolIsTrue", R"({"name": "p", "type": "bool"})", R"({"parameter": "p", "is": true})",
     [](Animator& a) { a.SetBool("p", true); }, [](Animator& a) { a.SetBool("p", false); }},
    {"BoolIsFalse", R"({"name": "p", "type": "bool", "default": true})", R"({"parameter": "p", "is": false})",
     [](Animator& a) { a.SetBool("p", false); }, [](Animator& a) { a.SetBool("p", true); }},
    {"IntEquals", R"({"name": "p", "type": "int"})", R"({"parameter": "p", "equals": 3})",
     [](Animator& a) { a.SetInteger("p", 3); }, [](Animator& a) { a.SetInteger("p", 4); }},
    {"IntNotEquals", R"({"name": "p", "type": "int", "default": 3})", R"({"parameter": "p", "notEquals": 3})",
     [](Animator& a) { a.SetInteger("p", -1); }, [](Animator& a) { a.SetInteger("p", 3); }},
    {"IntGreater", R"({"name": "p", "type": "int"})", R"({"parameter": "p", "greater": 2})",
     [](Animator& a) { a.SetInteger("p", 3); }, [](Animator& a) { a.SetInteger("p", 2); }},
    {"IntLess", R"({"name": "p", "type": "int"})", R"({"parameter": "p", "less": -2})",
     [](Animator& a) { a.SetInteger("p", -3); }, [](Animator& a) { a.SetInteger("p", -2); }},
    {"FloatGreater", R"({"name": "p", "type": "float"})", R"({"parameter": "p", "greater": 0.5})",
     [](Animator& a) { a.SetFloat("p", 0.51f); }, [](Animator& a) { a.SetFloat("p", 0.5f); }},
    {"FloatLess", R"({"name": "p", "type": "float"})", R"({"parameter": "p", "less": 0.5})",
     [](Animator& a) { a.SetFloat("p", 0.49f); }, [](Animator& a) { a.SetFloat("p", 0.5f); }},
    {"Trigger", R"({"name": "p", "type": "trigger"})", R"({"parameter": "p"})",
     [](Animator& a) { a.SetTrigger("p"); }, [](Animator& a) { a.ResetTrigger("p"); }},
};

// Takes the parameter interface on its own because AnimatorFixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class AnimatorConditions : public AnimatorFixture, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditions, TransitionWaitsForItsConditionThenFiresInTheSameFrame) {
  const ConditionCase& c = GetParam();
  Animator& animator = Use(Controller(c.parameter, std::string(R"({"from": "a", "to": "b", "when": [)") +
                                                       c.condition + "]}"));
  // Done before the first frame, so the outcome doesn't depend on whether the parameter's default
  // happens to meet the condition.
  c.setNotHolding(animator);
  // Several frames, to show that the machine stays put for as long as the condition fails and not
  // just on the first look.
  Frames(5);
  EXPECT_EQ(animator.currentStateName(), "a");
  c.setHolding(animator);
  Frames(1);
  EXPECT_EQ(animator.currentStateName(), "b");
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);  // entered at the end of the frame's step
}

INSTANTIATE_TEST_SUITE_P(EachKind, AnimatorConditions, ::testing::ValuesIn(kConditions),
                         [](const auto& info) { return std::string(info.param.name); });

// With x set and n still at its default of 0, one of the two conditions fails and "a" must stay;
// raising n to 1 completes the pair.
TEST_F(AnimatorFixture, AllConditionsOfATransitionMustHold) {
  Animator& animator = Use(Controller(R"({"name": "x", "type": "bool"}, {"name": "n", "type": "int"})",
                                      R"({"from": "a", "to": "b", "when": [{"parameter": "x", "is": true},
                                          {"parameter": "n", "greater": 0}]})"));
  animator.SetBool("x", true);
  Frames(2);
  EXPECT_EQ(animator.currentStateName(), "a");
  animator.SetInteger("n", 1);
  Frames(1);
  EXPECT_EQ(animator.currentStateName(), "b");
}

TEST_F(AnimatorFixture, ExitTimeWaitsForTheSourceStatesNormalisedTime) {
  // "b" lasts 0.5 s and hands over to "a" at its end; with a condition too, both must hold.
  Animator& animator = Use(Controller(R"({"name": "go", "type": "trigger"}, {"name": "stay", "type": "bool"})",
                                      R"({"from": "a", "to": "b", "when": [{"parameter": "go"}]},
                                         {"from": "b", "to": "a", "exitTime": 1.0,
                                          "when": [{"parameter": "stay", "is": false}]})"));
  animator.SetTrigger("go");
  // The trigger is taken at the end of this step, so its 0.1 s counts for "a" and "b" starts from
  // 0.
  animator.Step(0.1f);
  ASSERT_EQ(animator.currentStateName(), "b");
  animator.Step(0.45f);
  EXPECT_EQ(animator.currentStateName(), "b");
  // 0.45 s of a 0.5 s state is 0.9, still short of the exit time of 1.
  EXPECT_NEAR(animator.normalizedTime(), 0.9f, 1e-5f);
  animator.SetBool("stay", true);
  animator.Step(0.1f);  // past the exit time, but the condition fails
  EXPECT_EQ(animator.currentStateName(), "b");
  // 0.55 / 0.5 = 1.1. The time of a state that doesn't loop runs on past 1 while it waits to
  // leave.
  EXPECT_GT(animator.normalizedTime(), 1.0f);
  animator.SetBool("stay", false);
  // Passing the exit time earlier was not a missed chance: the transition fires as soon as the
  // condition holds as well, however late.
  animator.Step(0.01f);
  EXPECT_EQ(animator.currentStateName(), "a");
}

TEST_F(AnimatorFixture, TriggerIsConsumedByTheTransitionItFiresOnlyOnce) {
  Animator& animator = Use(Controller(R"({"name": "go", "type": "trigger"}, {"name": "block", "type": "bool"})",
                                      R"({"from": "a", "to": "b", "when": [{"parameter": "go"},
                                          {"parameter": "block", "is": false}]},
                                         {"from": "b", "to": "a", "exitTime": 1.0})"));
  // While no transition can take it, the trigger waits.
  animator.SetBool("block", true);
  // Set while "block" makes the other condition fail; a trigger that is not used must survive the
  // frame.
  animator.SetTrigger("go");
  Frames(3);
  EXPECT_EQ(animator.currentStateName(), "a");
  EXPECT_TRUE(animator.IsTriggerSet("go"));
  animator.SetBool("block", false);
  Frames(1);
  EXPECT_EQ(animator.currentStateName(), "b");
  // Taking the transition clears the trigger. Had it stayed set, the machine would go back to "b"
  // as soon as it returned to "a".
  EXPECT_FALSE(animator.IsTriggerSet("go"));
  Frames(30);  // 0.6 s: back to "a" after "b" ends, and no second pass through "b"
  EXPECT_EQ(animator.currentStateName(), "a");
  EXPECT_FALSE(animator.IsTriggerSet("go"));
  // Set twice before a frame: still one transition.
  animator.SetTrigger("go");
  // A trigger is a flag and not a counter, so the second call changes nothing.
  animator.SetTrigger("go");
  Frames(1);
  EXPECT_EQ(animator.currentStateName(), "b");
  // Long enough to show a leftover trigger: "b" ends after about 25 frames, and a second one would
  // have "b" playing again by frame 30.
  Frames(30);
  EXPECT_EQ(animator.currentStateName(), "a");
}

// The rate is the animator's speed times the state's own, here 0.5 for "b".
TEST_F(AnimatorFixture, SpeedScalesTimeAndZeroFreezesIt) {
  Animator& animator = Use(Controller(R"({"name": "go", "type": "trigger"})",
                                      R"({"from": "a", "to": "b", "when": [{"parameter": "go"}]},
                                         {"from": "b", "to": "a", "exitTime": 1.0})",
                                      R"({"name": "b", "loop": false, "length": 0.5, "speed": 0.5})"));
  animator.SetTrigger("go");
  // A step of no length still evaluates transitions, so "b" is entered with its clock at exactly
  // 0.
  animator.Step(0.0f);
  ASSERT_EQ(animator.currentStateName(), "b");
  animator.speed = 4.0f;  // with the state's 0.5: twice real time, so "b" lasts 0.25 s
  animator.Step(0.2f);
  // 0.2 s at twice real time is 0.4 s of a 0.5 s state, hence 0.8.
  EXPECT_NEAR(animator.normalizedTime(), 0.8f, 1e-5f);
  animator.speed = 0.0f;
  // Ten seconds would carry "b" far past its exit time if time were not stopped.
  animator.Step(10.0f);
  EXPECT_NEAR(animator.normalizedTime(), 0.8f, 1e-5f);
  animator.speed = -3.0f;  // counts as 0
  animator.Step(10.0f);
  EXPECT_EQ(animator.currentStateName(), "b");
  animator.speed = 4.0f;
  // 0.06 s at double rate adds 0.12 s, which brings the state to 0.52 s, past its end. This also
  // shows that the clock picks up where it was frozen.
  animator.Step(0.06f);
  EXPECT_EQ(animator.currentStateName(), "a");
}

// "dead" stays true for the whole test, so the any-state transition's condition holds in each
// frame, also while its target "b" is already playing.
TEST_F(AnimatorFixture, AnyStateTransitionTakesPriorityAndDoesNotRestartItsOwnTarget) {
  Animator& animator = Use(Controller(R"({"name": "dead", "type": "bool"}, {"name": "go", "type": "trigger"})",
                                      R"({"from": "a", "to": "b", "when": [{"parameter": "go"}]},
                                         {"from": "*", "to": "b", "when": [{"parameter": "dead", "is": true}]})",
                                      R"({"name": "b", "loop": false, "length": 0.5})"));
  animator.SetBool("dead", true);
  Frames(1);
  ASSERT_EQ(animator.currentStateName(), "b");
  Frames(10);
  // Ten frames are 0.2 s, or 0.4 of the state; a restart in each frame would have kept this near
  // 0.
  EXPECT_NEAR(animator.normalizedTime(), 0.4f, 1e-4f);  // not re-entered every frame
}

// The counterpart of the test above: with canTransitionToSelf the same kind of transition may
// re-enter the state that is playing. A trigger suits this, since it is used up and gives one
// restart instead of one per frame.
TEST_F(AnimatorFixture, AnyStateMayRestartItsTargetWhenAllowed) {
  Animator& animator = Use(Controller(R"({"name": "hit", "type": "trigger"})",
                                      R"({"from": "*", "to": "b", "when": [{"parameter": "hit"}],
                                          "canTransitionToSelf": true})"));
  animator.SetTrigger("hit");
  Frames(5);
  ASSERT_EQ(animator.currentStateName(), "b");
  // The first of the five frames enters "b" and the other four add 0.08 s, so the time is 0.16.
  EXPECT_GT(animator.normalizedTime(), 0.1f);
  animator.SetTrigger("hit");
  Frames(1);
  EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
}

TEST_F(AnimatorFixture, CrossFadeDurationIsReportedAsATransition) {
  Animator& animator = Use(Controller(R"({"name": "go", "type": "bool"})",
                                      R"({"from": "a", "to": "b", "when": [{"parameter": "go", "is": true}],
                                          "duration": 0.1})"));
  animator.SetBool("go", true);
  // Enters "b" and starts the fade without using up any of it.
  animator.Step(0.0f);
  EXPECT_TRUE(animator.isInTransition());
  animator.Step(0.05f);
  EXPECT_TRUE(animator.isInTransition());
  // Brings the fade to 0.11 s, just over its 0.1 s; stepping to exactly 0.1 would leave the result
  // to rounding.
  animator.Step(0.06f);
  EXPECT_FALSE(animator.isInTransition());
}

// No frame is run here: Play and CrossFade take effect within the call, and the state can be read
// straight after it.
TEST_F(AnimatorFixture, PlaySwitchesAtOnceAndUnknownStatesWarnOnce) {
  Animator& animator = Use(Controller("", R"({"from": "b", "to": "a", "exitTime": 1.0})"));
  Base::LogCapture log(app_.log());
  // The last argument is the normalised time to start at, so "b" begins halfway through.
  animator.Play("b", -1, 0.5f);
  EXPECT_EQ(animator.currentStateName(), "b");
  EXPECT_FALSE(animator.isInTransition());
  EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-6f);
  // The target is the current state from the moment of the call; the fade shows only in
  // isInTransition.
  animator.CrossFade("a", 0.2f);
  EXPECT_EQ(animator.currentStateName(), "a");
  EXPECT_TRUE(animator.isInTransition());
  animator.Play("nowhere");
  animator.Play("nowhere");
  EXPECT_EQ(animator.currentStateName(), "a");
  // Two failed calls for the same name leave one line. The check is fatal because the next one
  // reads that line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("no state \"nowhere\"")) << log.lines()[0];
}

TEST_F(AnimatorFixture, MissingOrMistypedParameterIsIgnoredWithOneWarningEach) {
  Animator& animator = Use(Controller(R"({"name": "Run", "type": "bool"}, {"name": "n", "type": "int"})",
                                      R"({"from": "a", "to": "b", "when": [{"parameter": "Run", "is": true}]})"));
  Base::LogCapture log(app_.log());
  // Nine faulty calls: an undeclared name and two calls of the wrong type, three times over. They
  // must leave three lines, one for each parameter.
  for (int i = 0; i < 3; ++i) {
    animator.SetBool("Jump", true);
    animator.SetFloat("Run", 1.0f);  // Run is a bool
    animator.SetTrigger("n");
  }
  Frames(2);
  EXPECT_EQ(animator.currentStateName(), "a");
  // A float of 1 is not converted to true, and the trigger call left the int at 0; a mismatch
  // leaves the value alone.
  EXPECT_FALSE(animator.GetBool("Run"));
  EXPECT_EQ(animator.GetInteger("n"), 0);
  // Reading an undeclared parameter gives false. The lines are counted after this, so the read
  // must not add a fourth.
  EXPECT_FALSE(animator.GetBool("Jump"));
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.Contains("animator on \"Hero\": no parameter \"Jump\"; ignored"));
  EXPECT_TRUE(log.Contains("parameter \"Run\" is bool, not float; ignored"));
  EXPECT_TRUE(log.Contains("parameter \"n\" is int, not trigger; ignored"));
  animator.SetBool("Run", true);  // the right type still works
  Frames(1);
  EXPECT_EQ(animator.currentStateName(), "b");
}

// Reads the values without running a frame, so the defaults have to be in place as soon as the
// controller is set.
TEST_F(AnimatorFixture, ParametersStartAtTheirDefaultsAndReadBack) {
  Animator& animator = Use(Controller(
      R"({"name": "b", "type": "bool", "default": true}, {"name": "i", "type": "int", "default": -7},
         {"name": "f", "type": "float", "default": 2.5}, {"name": "t", "type": "trigger"})",
      R"({"from": "a", "to": "b", "when": [{"parameter": "t"}]})"));
  EXPECT_TRUE(animator.GetBool("b"));
  EXPECT_EQ(animator.GetInteger("i"), -7);
  EXPECT_FLOAT_EQ(animator.GetFloat("f"), 2.5f);
  EXPECT_FALSE(animator.IsTriggerSet("t"));
  // The largest 32-bit int. A float can't hold it and would round it to 2147483648, so reading it
  // back unchanged shows that ints don't pass through a float.
  animator.SetInteger("i", 2147483647);
  EXPECT_EQ(animator.GetInteger("i"), 2147483647);
}

TEST_F(AnimatorFixture, ControllerFileIsLoadedAtAwakeAndAFailureIsLogged) {
  Base::LogCapture log(app_.log());
  Object& object = app_.scene().CreateObject("Broken");
  {
    // The component wakes when this inner block closes, by which time the path has been set; the
    // log is therefore checked after the brace.
    Scene::ConstructionScope building(app_.scene());
    object.AddComponent<Animator>().controllerFile = "/nonexistent/controller.json";
  }
  EXPECT_TRUE(log.Contains("animator on \"Broken\": cannot read /nonexistent/controller.json"));
  Animator& animator = *object.GetComponent<Animator>();
  // A failed load leaves the component on its object, without a controller and with an empty state
  // name.
  EXPECT_EQ(animator.controller(), nullptr);
  EXPECT_EQ(animator.currentStateName(), "");
  animator.Step(0.1f);  // harmless without a controller
}

}  // namespace
}  // namespace Engine
