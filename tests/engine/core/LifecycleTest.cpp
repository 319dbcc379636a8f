#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

// Records every lifecycle call of itself into a shared journal.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { journal_.push_back(label_ + "." + what); }
  // Held by reference, so that several recorders can share one vector and the order between their
  // calls is kept. The vector has to outlive the component.
  std::vector<std::string>& journal_;
  std::string label_;
};

// Picks the entries that begin with the prefix, in their original order. A bare label such as
// "late" gives the whole history of one recorder, while "a.Start" picks a single kind of call,
// whose count is then the size of the result. Labels in one test must not begin with one another,
// or their entries mix.
std::vector<std::string> Only(const std::vector<std::string>& journal, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : journal) {
    // Searching backwards from position 0 can match at the very start only, so the prefix turning
    // up later in a line does not count.
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

TEST(Lifecycle, FullOrderOfOneComponent) {
  std::vector<std::string> journal;  // outlives the application, whose unload still reports
  Application app;
  Application::Scope scope(app);
  Object& object = app.scene().CreateObject("thing");
  object.AddComponent<Recorder>(journal, "a");
  // Both calls come from inside AddComponent, before any tick, whereas Start waits for the first
  // frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

  app.Tick(0.02);  // exactly one fixed step
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update",
                                               "a.LateUpdate"}));
  journal.clear();
  app.scene().Destroy(object);
  EXPECT_TRUE(object.alive()) << "destruction waits for the end of the frame";
  // No time passes, so there is no fixed step, yet Update and LateUpdate still run once before the
  // object goes. The reference is dead after this line.
  app.Tick(0.0);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_TRUE(app.scene().objects().empty());
}

TEST(Lifecycle, FixedStepsFollowAccumulatedTime) {
  struct Case {
    std::vector<double> frames;
    int expectedFixed;
  };
  // The fixed step is 0.02 s. In the last case 5.0 s is cut to 1/3 s, and 0.333 / 0.02 = 16.7, so
  // 16 whole steps run.
  const Case cases[] = {
      {{0.01, 0.01}, 1},        // two half steps make one
      {{0.05}, 2},              // 0.05 s holds two steps, 0.01 carried
      {{0.05, 0.01}, 3},        // the carry completes a third
      {{5.0}, 16},              // a stall is capped at 1/3 s
  };
  for (const Case& c : cases) {
    std::vector<std::string> journal;  // outlives the application, whose unload still reports
    // A new application for each case, since time carried over from one case would otherwise add
    // steps to the next.
    Application app;
    Application::Scope scope(app);
    app.scene().CreateObject("x").AddComponent<Recorder>(journal, "a");
    for (double dt : c.frames) app.Tick(dt);
    EXPECT_EQ(Only(journal, "a.FixedUpdate").size(), static_cast<size_t>(c.expectedFixed)) << c.frames.front();
  }
}

TEST(Lifecycle, InactiveObjectGetsSetUpOnFirstActivationAndNoFrameCalls) {
  std::vector<std::string> journal;  // outlives the application, whose unload still reports
  Application app;
  Application::Scope scope(app);
  Object& parent = app.scene().CreateObject("parent");
  parent.SetActive(false);
  // The child is active itself but sits under an inactive parent, so adding the recorder below
  // sets nothing up yet.
  Object& child = app.scene().CreateObject("child", &parent.transform());
  child.AddComponent<Recorder>(journal, "c");
  app.Tick(0.02);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());

  parent.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  // Switching off and on again before the first frame repeats OnDisable and OnEnable, but not
  // Awake. Start is still owed, and comes once in the tick that follows.
  parent.SetActive(false);
  parent.SetActive(true);
  app.Tick(0.0);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable", "c.Start",
                                               "c.Update", "c.LateUpdate"}));
}

TEST(Lifecycle, DisabledComponentStartsOnlyOnceEnabled) {
  std::vector<std::string> journal;  // outlives the application, whose unload still reports
  Application app;
  Application::Scope scope(app);
  auto& recorder = app.scene().CreateObject("x").AddComponent<Recorder>(journal, "a");
  // Disabled after its set-up but before any frame, so Start is still outstanding and the next
  // tick must call nothing on it.
  recorder.SetEnabled(false);
  app.Tick(0.0);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable"}));
  recorder.SetEnabled(true);
  app.Tick(0.0);
  EXPECT_EQ(Only(journal, "a.Start").size(), 1u);
  // Ending on LateUpdate shows that the frame calls came back together with Start, in the same
  // tick.
  EXPECT_EQ(journal.back(), "a.LateUpdate");
}

// A pool makes its objects and puts them away before their first frame: each starts when it is first used,
// however long it waited, and once only.
TEST(Lifecycle, ObjectPutAwayBeforeItsFirstFrameStartsWhenFirstUsed) {
  std::vector<std::string> journal;  // outlives the application, whose unload still reports
  Application app;
  Application::Scope scope(app);
  Object& pooled = app.scene().CreateObject("pooled");
  auto& recorder = pooled.AddComponent<Recorder>(journal, "p");
  pooled.SetActive(false);
  for (int i = 0; i < 5; ++i) app.Tick(0.0);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable"}));

  recorder.SetEnabled(false);
  pooled.SetActive(true);
  app.Tick(0.0);
  EXPECT_TRUE(Only(journal, "p.Start").empty()) << "a disabled component does not start with its object";
  pooled.SetActive(false);
  recorder.SetEnabled(true);
  app.Tick(0.0);
  EXPECT_TRUE(Only(journal, "p.Start").empty()) << "nor an enabled one on an inactive object";

  journal.clear();
  pooled.SetActive(true);
  app.Tick(0.0);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
  pooled.SetActive(false);
  pooled.SetActive(true);
  app.Tick(0.0);
  EXPECT_EQ(Only(journal, "p.Start").size(), 1u);
}

// Creates an object from its own per-frame call, and destroys another.
class Spawner : public Component {
 public:
  Spawner(std::vector<std::string>& journal, Object* victim) : journal_(journal), victim_(victim) {}
  void Update() override {
    // Acts in the first Update only. A second run would add another "late" object and pass on a
    // victim that was already destroyed at the end of the first frame.
    if (done_) return;
    done_ = true;
    scene().CreateObject("late").AddComponent<Recorder>(journal_, "late");
    if (victim_) scene().Destroy(*victim_);
  }

 private:
  std::vector<std::string>& journal_;
  // Not owned, and null when there is nothing to destroy. It dangles once the frame that destroys
  // the victim has ended.
  Object* victim_;
  bool done_ = false;
};

TEST(Lifecycle, ObjectsCreatedDuringAFrameStartInTheNext) {
  std::vector<std::string> journal;  // outlives the application, whose unload still reports
  Application app;
  Application::Scope scope(app);
  Object& victim = app.scene().CreateObject("victim");
  victim.AddComponent<Recorder>(journal, "victim");
  app.scene().CreateObject("spawner").AddComponent<Spawner>(journal, &victim);
  app.Tick(0.0);
  // The new object is set up at once but gets no per-frame call in the frame it was made in.
  EXPECT_EQ(Only(journal, "late"), (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  // The victim still ran this frame; it went at the end of it.
  EXPECT_EQ(Only(journal, "victim").back(), "victim.OnDestroy");
  EXPECT_EQ(app.scene().Find("victim"), nullptr);
  // The second frame delivers Start and the frame calls to the new object. FixedUpdate is absent
  // because no time has passed.
  app.Tick(0.0);
  EXPECT_EQ(Only(journal, "late"), (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start",
                                                             "late.Update", "late.LateUpdate"}));
}

// Builds an object from a template in its own set-up, noting when that set-up begins and ends.
class BuildsInAwake : public Component {
 public:
  explicit BuildsInAwake(std::vector<std::string>& journal) : journal_(journal) {}
  void Awake() override {
    journal_.push_back("builder.Awake begins");
    // Runs the function registered under "made", which adds a recorder. The entries before and
    // after this call show whether that recorder was set up inside it or later.
    scene().Instantiate("made", Vec3(0.0f), Quat(1, 0, 0, 0));
    journal_.push_back("builder.Awake ends");
  }

 private:
  std::vector<std::string>& journal_;
};

TEST(Lifecycle, AnObjectBuiltInASetUpIsSetUpThereAndTheBuildersNeighboursAfterIt) {
  std::vector<std::string> journal;
  Application app;
  Application::Scope scope(app);
  // Has to be registered before the builder wakes, since its Awake asks for the template by name.
  app.templates().Register("made", [&journal](Object& root) { root.AddComponent<Recorder>(journal, "made"); });
  {
    // Holds back the set-up of what is created inside the block until the scope is destroyed at
    // the closing brace. Without it, AddComponent would wake the builder before its neighbour had
    // been added. The object made in the builder's Awake does not queue behind that neighbour: its
    // own set-up is complete before Instantiate returns.
    Scene::ConstructionScope construction(app.scene());
    Object& object = app.scene().CreateObject("thing");
    object.AddComponent<BuildsInAwake>(journal);
    object.AddComponent<Recorder>(journal, "next");
    EXPECT_TRUE(journal.empty()) << "set-up waits for the end of the construction";
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"builder.Awake begins", "made.Awake", "made.OnEnable",
                                               "builder.Awake ends", "next.Awake", "next.OnEnable"}));
}

TEST(Lifecycle, ChildrenGoWithTheirParentAndWeakReferencesTestAsNone) {
  std::vector<std::string> journal;  // outlives the application, whose unload still reports
  Application app;
  Application::Scope scope(app);
  Object& parent = app.scene().CreateObject("parent");
  Object& child = app.scene().CreateObject("child", &parent.transform());
  child.AddComponent<Recorder>(journal, "c");
  // A weak reference does not keep the child alive, so its expiry proves that the child was really
  // freed and not merely taken out of the scene.
  std::weak_ptr<Object> weakChild = child.weak_from_this();
  app.scene().Destroy(parent);
  app.Tick(0.0);
  EXPECT_TRUE(weakChild.expired());
  EXPECT_EQ(journal.back(), "c.OnDestroy");
}

TEST(Lifecycle, DelayedDestructionCountsGameTime) {
  Application app;
  Application::Scope scope(app);
  Object& object = app.scene().CreateObject("x");
  auto weak = object.weak_from_this();
  app.scene().Destroy(object, 1.0f);
  // 49 ticks of 0.02 s make 0.98 s, just short of the 1 s delay.
  for (int i = 0; i < 49; ++i) app.Tick(0.02);
  EXPECT_FALSE(weak.expired());
  app.Tick(0.02);
  // The tick before brings the sum to about 1.00 s, where rounding can fall on either side of the
  // limit. This one takes it clearly past, to 1.02 s.
  app.Tick(0.02);
  EXPECT_TRUE(weak.expired());
}

TEST(Lifecycle, FindSeesOnlyActiveObjects) {
  std::vector<std::string> journal;  // outlives the application, whose unload still reports
  Application app;
  Application::Scope scope(app);
  Object& a = app.scene().CreateObject("a");
  a.AddComponent<Recorder>(journal, "a");
  EXPECT_EQ(app.scene().Find("a"), &a);
  EXPECT_NE(app.scene().FindObjectOfType<Recorder>(), nullptr);
  // The object still exists and the reference stays valid; it is just no longer found, by name or
  // by type.
  a.SetActive(false);
  EXPECT_EQ(app.scene().Find("a"), nullptr);
  EXPECT_EQ(app.scene().FindObjectOfType<Recorder>(), nullptr);
}

TEST(Transform, ChildrenKeepOrderAndPlacement) {
  Application app;
  Application::Scope scope(app);
  Object& parent = app.scene().CreateObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  Object& first = app.scene().CreateObject("first", &parent.transform());
  Object& second = app.scene().CreateObject("second", &parent.transform());
  EXPECT_EQ(parent.transform().GetChild(0), &first.transform());
  EXPECT_EQ(parent.transform().GetChild(1), &second.transform());
  // An index past the last child gives null.
  EXPECT_EQ(parent.transform().GetChild(2), nullptr);
  EXPECT_EQ(parent.transform().Find("second"), &second.transform());

  // Created under the parent with local values kept: local (0,0,0) is world (10,0,0).
  EXPECT_FLOAT_EQ(first.transform().position().x, 10.0f);
  parent.transform().SetRotation(Mathf::FromEulerZ(90.0f));
  // The parent's quarter turn about Z takes local (1,0,0) to (0,1,0), and its position (10,0,0) is
  // then added, so the world position is (10,1,0).
  first.transform().SetLocalPosition({1, 0, 0});
  EXPECT_NEAR(first.transform().position().x, 10.0f, 1e-5f);
  EXPECT_NEAR(first.transform().position().y, 1.0f, 1e-5f);

  // Re-parenting keeps the world placement by default, the local values on request.
  first.transform().SetParent(nullptr);
  EXPECT_NEAR(first.transform().position().y, 1.0f, 1e-5f);
  // With the first child gone, the second moves up from index 1 to 0.
  EXPECT_EQ(parent.transform().GetChild(0), &second.transform());
  second.transform().SetLocalPosition({2, 0, 0});
  // Local (2,0,0) now counts as world (2,0,0). Had the world placement been kept, x would be 10,
  // as the child stood at (10,2,0).
  second.transform().SetParent(nullptr, false);
  EXPECT_FLOAT_EQ(second.transform().position().x, 2.0f);
}

}  // namespace
}  // namespace Engine
