/*
 * Runs an Animator together with the SkeletonAnimation it drives, from files on disk to bone
 * angles. The fixture writes a small rig and a controller that names it into a temp directory,
 * then builds objects that load them inside a real Application. Tests set parameters on the
 * Animator, tick fixed frames and read the outcome from the skeleton: the animation on a track,
 * its time, a bone's rotation or an event. Layer n plays on track n, so the two sides can be
 * compared directly. Loading is covered too, with controllers that don't fit their rig.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/log/LogCapture.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

// The rotations have a single key, so an angle tells which animation is playing: the leg is at 5
// in "idle" and 40 in "run", the arm at 90 in "aim". Angles in between mean a fade or a driver.
// The expected numbers in the tests are worked out from these values.
const char* const kRig = R"({
  "bones": [{"name": "root"}, {"name": "leg", "parent": "root"}, {"name": "arm", "parent": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "box"}],
  "attachments": {"body": {"box": {"type": "rectangle", "width": 1, "height": 1, "color": "@body"}}},
  "palette": {"body": "#ffffff"},
  "skins": {"Red": {"palette": {"body": "#ff0000"}}},
  "events": {"Step": {}},
  "animations": {
    "idle": {"duration": 2, "bones": {"leg": {"rotate": [{"time": 0, "value": 5}]}}},
    "run": {"duration": 0.5, "bones": {"leg": {"rotate": [{"time": 0, "value": 40}]}},
            "events": [{"time": 0.25, "name": "Step"}]},
    "aim": {"bones": {"arm": {"rotate": [{"time": 0, "value": 90}]}}}
  }})";

// The layers turn different bones, Body the leg and Arms the arm, so they can be checked apart.
// Entering "run" has no duration and cuts over, while leaving it fades for 0.2 s. Some tests edit
// this text by searching for exact fragments, so a change in spelling or spacing here must be made
// there too.
const char* const kController = R"({
  "skeleton": "rig.json",
  "parameters": [{"name": "Run", "type": "bool"}, {"name": "Dead", "type": "bool"}, {"name": "Aim", "type": "float"}],
  "layers": [
    {"name": "Body", "defaultState": "idle",
     "states": [{"name": "idle", "animation": "idle"}, {"name": "run", "animation": "run", "speed": 2}],
     "transitions": [{"from": "idle", "to": "run", "when": [{"parameter": "Run", "is": true}]},
                     {"from": "run", "to": "idle", "when": [{"parameter": "Run", "is": false}], "duration": 0.2}]},
    {"name": "Arms", "defaultState": "aim",
     "states": [{"name": "aim", "animation": "aim"}, {"name": "limp", "animation": null}],
     "transitions": [{"from": "aim", "to": "limp", "when": [{"parameter": "Dead", "is": true}], "duration": 0.1}]}],
  "drivers": [{"parameter": "Aim", "bone": "arm", "factor": 0.5, "min": -60, "max": 80, "layer": "Arms"}]})";

class AnimatorSkeleton : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together give each test its own directory, also when
    // tests run in parallel processes.
    dir_ = std::filesystem::temp_directory_path() /
           ("orvane-anim-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    Write("rig.json", kRig);
    Write("controller.json", kController);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Replaces a file that already exists. The unnamed stream closes at the end of the statement, so
  // the text is on disk when the function returns.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }

  // An object as the combatant's child 0 carries it: the state machine, then the skeleton it drives.
  Object& Figure(const std::string& skin = "") {
    Object& o = app_.scene().CreateObject("Figure");
    // The file and the skin are assigned after AddComponent has returned, so the components must
    // not wake before then. The scope holds that back until it closes on return; without it the
    // Animator would wake with an empty controllerFile.
    Scene::ConstructionScope building(app_.scene());
    o.AddComponent<Animator>().controllerFile = dir_ / "controller.json";
    o.AddComponent<SkeletonAnimation>().skin = skin;
    return o;
  }
  void Frames(int n) {
    // At 0.02 s a frame, 5 frames make 0.1 s; the sums in the tests rest on this step.
    for (int i = 0; i < n; ++i) app_.Tick(0.02);
  }
  // Dereferences the component unchecked, so the object must come from Figure, and the name should
  // be one of the rig's bones.
  static float Bone(Object& o, const char* name) {
    SkeletonAnimation& s = *o.GetComponent<SkeletonAnimation>();
    return s.skeleton().boneRotation(s.skeleton().data().FindBone(name));
  }

  std::filesystem::path dir_;
  // Declared before scope_, which is built from it; members are destroyed in reverse, so the scope
  // ends while the application still exists.
  Application app_;
  Application::Scope scope_{app_};
};

TEST_F(AnimatorSkeleton, StatesTakeTheirLengthsFromTheAnimations) {
  std::string error;
  const auto controller = AnimationLibrary::Controller(dir_ / "controller.json", error);
  ASSERT_TRUE(controller) << error;
  ASSERT_TRUE(controller->skeleton());
  EXPECT_FLOAT_EQ(controller->layers()[0].states[0].length, 2.0f);
  // The animation's own duration. The state's speed of 2 is not folded in, or this would be 0.25.
  EXPECT_FLOAT_EQ(controller->layers()[0].states[1].length, 0.5f);
  EXPECT_FLOAT_EQ(controller->layers()[1].states[1].length, 1.0f);  // no animation: its own length
  // Shared while in use.
  EXPECT_EQ(AnimationLibrary::Controller(dir_ / "controller.json", error), controller);
  // The controller got its rig through the same cache, so asking for the file by path gives the
  // very same object.
  EXPECT_EQ(AnimationLibrary::Skeleton(dir_ / "rig.json", error), controller->skeleton());
}

// Each case swaps one fragment of the good controller, so the text has a single fault and the
// message can be pinned to it.
TEST_F(AnimatorSkeleton, ControllerIsCheckedAgainstItsSkeleton) {
  struct Case {
    const char* replace;
    const char* with;
    const char* message;
  } const cases[] = {
      {R"("animation": "run", "speed": 2)", R"("animation": "sprint")",
       "layers[0].states[1].animation: the skeleton has no animation \"sprint\""},
      {R"("animation": "run", "speed": 2)", R"("animation": "run", "length": 3)",
       "layers[0].states[1].length: comes from the animation"},
      {R"("bone": "arm")", R"("bone": "wing")", "drivers[0].bone: the skeleton has no bone \"wing\""},
      {R"("parameter": "Aim", "bone")", R"("parameter": "Dead", "bone")",
       "drivers[0].parameter: \"Dead\" is bool: a driver needs a float or an int"},
      {R"("layer": "Arms")", R"("layer": "Legs")", "drivers[0].layer: no layer \"Legs\""},
      {R"("skeleton": "rig.json")", R"("skeleton": "missing.json")", "skeleton: cannot read"},
  };
  for (const Case& c : cases) {
    std::string text = kController;
    // The fragment must occur in kController: if find fails, replace throws std::out_of_range.
    // Only the first occurrence is changed.
    text.replace(text.find(c.replace), std::string(c.replace).size(), c.with);
    Write("bad.json", text);
    std::string error;
    EXPECT_EQ(AnimatorController::Load(dir_ / "bad.json", error), nullptr) << c.with;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  std::string noSkeleton = kController;
  // 23 is the length of the fragment including its comma; leaving the comma behind would make the
  // text invalid JSON and give a different error.
  noSkeleton.replace(noSkeleton.find(R"("skeleton": "rig.json",)"), 23, "");
  Write("bad.json", noSkeleton);
  EXPECT_EQ(AnimatorController::Load(dir_ / "bad.json", error), nullptr);
  EXPECT_NE(error.find("drivers[0]: drivers need the controller to name its \"skeleton\""), std::string::npos) << error;
}

// Follows the Animator's clock and the skeleton's track time side by side, through a cut, two
// speeds and a fade.
TEST_F(AnimatorSkeleton, LayersPlayTheirStatesOnTheirTracksInStepWithTheClocks) {
  Object& figure = Figure("Red");
  Frames(1);
  auto& animator = *figure.GetComponent<Animator>();
  auto& skeleton = *figure.GetComponent<SkeletonAnimation>();
  ASSERT_TRUE(skeleton.hasSkeleton());  // taken from the controller
  EXPECT_EQ(skeleton.skeleton().skin().name, "Red");
  EXPECT_EQ(skeleton.state().current(0)->name, "idle");
  EXPECT_EQ(skeleton.state().current(1)->name, "aim");
  EXPECT_NEAR(Bone(figure, "leg"), 5.0f, 1e-4f);
  EXPECT_NEAR(Bone(figure, "arm"), 90.0f, 1e-4f);

  animator.SetBool("Run", true);
  Frames(1);
  EXPECT_EQ(skeleton.state().current(0)->name, "run");
  EXPECT_NEAR(Bone(figure, "leg"), 40.0f, 1e-4f);  // no cross-fade on this transition
  Frames(5);
  // Normalised time counts in state lengths, so multiplying by the 0.5 s of "run" gives seconds:
  // 0.4 * 0.5 = 0.2.
  EXPECT_NEAR(animator.normalizedTime(0) * 0.5f, skeleton.state().trackTime(0), 1e-5f);
  // Six frames have passed since Run was set, but the first one ended by entering the state and
  // added no time to it.
  EXPECT_NEAR(skeleton.state().trackTime(0), 5 * 0.02f * 2.0f, 1e-5f);  // state speed 2

  animator.speed = 0.5f;
  Frames(2);
  // The animator's 0.5 and the state's 2 multiply to 1, so two frames add 0.04 s to the 0.2 s
  // already played.
  EXPECT_NEAR(skeleton.state().trackTime(0), 0.2f + 2 * 0.02f, 1e-5f);
  EXPECT_NEAR(animator.normalizedTime(0) * 0.5f, skeleton.state().trackTime(0), 1e-5f);

  animator.speed = 1.0f;
  animator.SetBool("Run", false);
  Frames(1);  // the transition starts the fade
  Frames(5);  // halfway through the 0.2 s fade back
  // Five frames are 0.1 s of the 0.2 s fade, so the leg is midway between 40 and 5, at 22.5.
  EXPECT_NEAR(Bone(figure, "leg"), 40.0f + 0.5f * (5.0f - 40.0f), 1e-3f);
}

// The driver adds to the angle that the animation gives, 90 here. The parameter is clamped first
// and then multiplied by the factor.
TEST_F(AnimatorSkeleton, DriverTurnsItsBoneByTheClampedParameterWhileItsLayerPlays) {
  Object& figure = Figure();
  Frames(1);
  auto& animator = *figure.GetComponent<Animator>();
  animator.SetFloat("Aim", 40.0f);
  Frames(1);
  // 40 lies within -60 to 80, so the driver adds 40 * 0.5 = 20.
  EXPECT_NEAR(Bone(figure, "arm"), 90.0f + 20.0f, 1e-4f);
  animator.SetFloat("Aim", 1000.0f);
  Frames(1);
  EXPECT_NEAR(Bone(figure, "arm"), 90.0f + 40.0f, 1e-4f);  // clamped at 80, times 0.5
  animator.SetFloat("Aim", -1000.0f);
  Frames(1);
  // Clamped at -60, which gives -30 and an arm at 60.
  EXPECT_NEAR(Bone(figure, "arm"), 90.0f - 30.0f, 1e-4f);
  // The arms go limp: the aim fades out with the layer's animation.
  animator.SetBool("Dead", true);
  Frames(1);
  Frames(2);  // 0.04 s into a 0.1 s fade
  const float playing = figure.GetComponent<SkeletonAnimation>()->state().playingWeight(1);
  // 0.4 of the fade is done, which leaves 0.6 for "aim". The driver's share shrinks by the same
  // weight: 0.6 * (90 - 30) = 36.
  EXPECT_NEAR(playing, 0.6f, 1e-4f);
  EXPECT_NEAR(Bone(figure, "arm"), playing * (90.0f - 30.0f), 1e-3f);
  // Brings the fade to 0.14 s, past its end; Aim is still -1000 but no longer turns the bone.
  Frames(5);
  EXPECT_NEAR(Bone(figure, "arm"), 0.0f, 1e-4f);
}

TEST_F(AnimatorSkeleton, EventsOfTheDrivenSkeletonReachItsListeners) {
  Object& figure = Figure();
  std::vector<std::string> heard;
  figure.GetComponent<SkeletonAnimation>()->AddListener([&](const AnimationNotice& n) {
    // Listeners hear of other kinds of notice too, so the kind is checked before the event is
    // read.
    if (n.kind == AnimationNotice::Kind::Event) heard.push_back(n.event->name);
  });
  Frames(1);
  figure.GetComponent<Animator>()->SetBool("Run", true);
  Frames(1);
  Frames(6);  // 0.04 s of the run per frame at speed 2: 0.24 s, just short of its event
  EXPECT_TRUE(heard.empty());
  // Goes from 0.24 s to 0.28 s and so crosses the event at 0.25 s; the list must then hold it
  // exactly once.
  Frames(1);
  EXPECT_EQ(heard, std::vector<std::string>{"Step"});
}

TEST_F(AnimatorSkeleton, UnknownSkinWarnsOnceAndKeepsTheDefault) {
  // Must be in place before the figure is built, so that a warning given while it wakes is
  // captured as well.
  Base::LogCapture log(app_.log());
  Object& figure = Figure("Nobody");
  auto& skeleton = *figure.GetComponent<SkeletonAnimation>();
  Frames(1);
  // The same unknown name again, now by call instead of by field; the log must still hold one
  // line.
  skeleton.SetSkin("Nobody");
  EXPECT_EQ(skeleton.skeleton().skin().name, "default");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("skeleton on \"Figure\": no skin \"Nobody\"; ignored")) << log.lines()[0];
}

}  // namespace
}  // namespace Engine
