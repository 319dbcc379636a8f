/*
 * Checks which components are called in each phase of a frame and in what order. A component's
 * phases are a bit mask derived from the methods its class overrides, so a class without an
 * override is left out of that phase. The tests let components write to a shared journal, run
 * ticks and compare the sequence, also when objects are added, destroyed or switched on and off in
 * the middle of a phase. A tick of 0.02 includes one fixed step, a tick of 0.0 none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/ShapeRenderer.h"

namespace Engine {
namespace {

using Journal = std::vector<std::string>;

// Notes its per-frame calls, and runs a hook in its Update.
class Frames : public Component {
 public:
  Frames(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  void FixedUpdate() override { Note("Fixed"); }
  void Update() override {
    Note("Update");
    // Runs after the component's own note, so that note comes before anything the hook causes. An
    // empty std::function would throw when called, hence the test.
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Note("Late"); }
  std::function<void()> onUpdate;

 private:
  void Note(const char* phase) { journal_.push_back(label_ + "." + phase); }
  Journal& journal_;
  std::string label_;
};

class UpdateOnly : public Component {
 public:
  explicit UpdateOnly(Journal& journal) : journal_(journal) {}
  void Update() override { journal_.push_back("updateOnly.Update"); }

 private:
  Journal& journal_;
};

// Overrides nothing itself: its phases are its base's.
class DerivedFromUpdateOnly : public UpdateOnly {
 public:
  using UpdateOnly::UpdateOnly;
};

// The empty body still counts: the override alone puts the class into the phase.
class LateOnly : public Component {
 public:
  void LateUpdate() override {}
};

// Start is not a per-frame phase, so overriding it leaves the mask at 0.
class NoPhase : public Component {
 public:
  void Start() override {}
};

TEST(PhaseDispatch, PhasesFollowTheOverridesOfTheClass) {
  struct Case {
    const char* name;
    uint8_t phases;
    uint8_t expected;
  };
  const Case cases[] = {
      {"all three", PhasesOf<Frames>(), Phase::kFixedUpdate | Phase::kUpdate | Phase::kLateUpdate},
      {"update only", PhasesOf<UpdateOnly>(), Phase::kUpdate},
      {"inherited from a base", PhasesOf<DerivedFromUpdateOnly>(), Phase::kUpdate},
      {"late only", PhasesOf<LateOnly>(), Phase::kLateUpdate},
      {"none", PhasesOf<NoPhase>(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.phases, c.expected) << c.name;

  Application app;
  Application::Scope scope(app);
  Object& object = app.scene().CreateObject("x");
  EXPECT_EQ(object.AddComponent<ShapeRenderer>().phases(), Phase::kDraw) << "renderables are drawn, not updated";
  EXPECT_EQ(object.AddComponent<NoPhase>().phases(), 0);
  // Just the renderer is listed for drawing; the component without phases is not.
  EXPECT_EQ(app.scene().drawables().size(), 1u);
}

TEST(PhaseDispatch, CallsFollowObjectCreationThenPlaceOnTheObject) {
  Journal journal;
  Application app;
  Application::Scope scope(app);
  Object& first = app.scene().CreateObject("first");
  first.AddComponent<NoPhase>();
  first.AddComponent<Frames>(journal, "first.a");
  Object& second = app.scene().CreateObject("second");
  second.AddComponent<UpdateOnly>(journal);
  // Added after the second object was made, yet the first object's components come first.
  first.AddComponent<Frames>(journal, "first.b");
  // Made after the second object, so its calls come after that object's although its parent is the
  // first. Creation order decides, not the hierarchy.
  Object& child = app.scene().CreateObject("child", &first.transform());
  child.AddComponent<Frames>(journal, "child");
  app.Tick(0.02);
  EXPECT_EQ(journal, (Journal{"first.a.Fixed", "first.b.Fixed", "child.Fixed",                         //
                              "first.a.Update", "first.b.Update", "updateOnly.Update", "child.Update",  //
                              "first.a.Late", "first.b.Late", "child.Late"}));
}

TEST(PhaseDispatch, ChangesMadeDuringAPhase) {
  Journal journal;
  Application app;
  Application::Scope scope(app);
  Scene& scene = app.scene();
  auto& actor = scene.CreateObject("actor").AddComponent<Frames>(journal, "actor");
  auto& destroyed = scene.CreateObject("destroyed").AddComponent<Frames>(journal, "destroyed");
  auto& deactivated = scene.CreateObject("deactivated").AddComponent<Frames>(journal, "deactivated");
  Object& sleeper = scene.CreateObject("sleeper");
  sleeper.AddComponent<Frames>(journal, "sleeper");
  sleeper.SetActive(false);
  // Gets the first frame over with, so that the journal starts empty for the frame under test.
  app.Tick(0.0);
  journal.clear();

  Object* added = nullptr;
  // The flag lives in the closure and limits the changes to one frame. In the next tick they would
  // otherwise destroy an object that is already gone and add a second "added". The actor was
  // created first, so its hook runs before the other objects have had their Update.
  actor.onUpdate = [&, done = false]() mutable {
    if (done) return;
    done = true;
    scene.Destroy(destroyed.object());
    deactivated.object().SetActive(false);
    sleeper.SetActive(true);
    added = &scene.CreateObject("added");
    added->AddComponent<Frames>(journal, "added");
    actor.object().AddComponent<Frames>(journal, "actor.later");
  };
  app.Tick(0.0);
  // Destruction waits for the end of the frame; a deactivated object is skipped at once; what became active or
  // was made during the phase waits for the next frame.
  EXPECT_EQ(journal, (Journal{"actor.Update", "destroyed.Update", "actor.Late", "destroyed.Late"}));
  journal.clear();
  // Places follow the objects, not the moment of joining: "actor.later" comes right behind
  // "actor", and the sleeper, created before "added", runs ahead of it.
  app.Tick(0.0);
  EXPECT_EQ(journal, (Journal{"actor.Update", "actor.later.Update", "sleeper.Update", "added.Update", "actor.Late",
                              "actor.later.Late", "sleeper.Late", "added.Late"}));
}

TEST(PhaseDispatch, ObjectsDestroyedLeaveEveryPhase) {
  Journal journal;
  Application app;
  Application::Scope scope(app);
  Scene& scene = app.scene();
  std::vector<Object*> objects;
  for (int i = 0; i < 4; ++i) {
    objects.push_back(&scene.CreateObject("o" + std::to_string(i)));
    objects.back()->AddComponent<Frames>(journal, "o" + std::to_string(i));
    objects.back()->AddComponent<ShapeRenderer>();
  }
  app.Tick(0.0);
  // Takes one object from the middle and one from the end, so the order of the remaining ones is
  // tested across a gap.
  scene.Destroy(*objects[1]);
  scene.Destroy(*objects[3]);
  app.Tick(0.0);
  EXPECT_EQ(scene.drawables().size(), 2u);
  journal.clear();
  // An object made after the removals goes to the end and does not take over a freed place.
  scene.CreateObject("o4").AddComponent<Frames>(journal, "o4");
  app.Tick(0.0);
  EXPECT_EQ(journal, (Journal{"o0.Update", "o2.Update", "o4.Update", "o0.Late", "o2.Late", "o4.Late"}));
}

}  // namespace
}  // namespace Engine
