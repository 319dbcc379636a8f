/*
 * Checks when routines, written as coroutines, are resumed within a frame and what stops them. The
 * fixture puts one Runner on one object; a test starts one of its routines, ticks the application
 * and reads the journal, which holds the routines' notes among the Runner's own Update and
 * LateUpdate. That shows both whether a routine went on and at which point of the frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

class Runner : public Component {
 public:
  void Update() override { journal.push_back("Update"); }
  void LateUpdate() override { journal.push_back("LateUpdate"); }

  Routine WaitGame(float seconds) {
    journal.push_back("begin");
    co_await WaitForSeconds(seconds);
    journal.push_back("after game wait");
  }
  Routine WaitReal(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    journal.push_back("after real wait");
  }
  Routine Frames() {
    co_await NextFrame{};
    journal.push_back("frame 1");
    co_await NextFrame{};
    journal.push_back("frame 2");
  }
  Routine AtEnd() {
    co_await EndOfFrame{};
    journal.push_back("end of frame");
  }
  Routine Child() {
    journal.push_back("child begins");
    co_await NextFrame{};
    journal.push_back("child ends");
  }
  Routine Parent() {
    co_await Child();
    journal.push_back("parent resumes");
  }
  Routine Forever() {
    for (int i = 0; i < 1000; ++i) {
      journal.push_back("tick");
      co_await NextFrame{};
    }
  }
  Routine StopsItself() {
    journal.push_back("stopping");
    // Called while this same routine is executing, so its coroutine state must survive the call.
    // The body runs on to the next co_await and is not resumed after it.
    StopAllRoutines();
    co_await NextFrame{};
    journal.push_back("never");
  }

  std::vector<std::string> journal;
};

// Counts entries equal to the whole text, not those that merely begin with it.
int Count(const std::vector<std::string>& journal, const std::string& what) {
  return static_cast<int>(std::count(journal.begin(), journal.end(), what));
}

struct Fixture : ::testing::Test {
  Fixture() : scope(app), object(app.scene().CreateObject("r")), runner(object.AddComponent<Runner>()) {}
  // Members are initialised in the order declared here: the scope needs the application, the
  // object its scene, and the runner the object.
  Application app;
  Application::Scope scope;
  Object& object;
  Runner& runner;
};

using RoutineTest = Fixture;

TEST_F(RoutineTest, RunsAtOnceUntilItsFirstWait) {
  runner.StartRoutine(runner.WaitGame(0.1f));
  EXPECT_EQ(runner.journal, (std::vector<std::string>{"begin"}));
  // Four ticks make 0.08 s, short of the 0.1 s wait; the three after them reach 0.14 s, well past
  // it.
  for (int i = 0; i < 4; ++i) app.Tick(0.02);
  EXPECT_EQ(Count(runner.journal, "after game wait"), 0);
  for (int i = 0; i < 3; ++i) app.Tick(0.02);
  EXPECT_EQ(Count(runner.journal, "after game wait"), 1);
  const auto at = std::find(runner.journal.begin(), runner.journal.end(), "after game wait");
  // The neighbouring entries show that a finished wait resumes between Update and LateUpdate.
  EXPECT_EQ(*(at - 1), "Update");
  EXPECT_EQ(*(at + 1), "LateUpdate");
}

TEST_F(RoutineTest, GameAndRealTimeDiffer) {
  app.mutableTime().timeScale = 0.0f;  // game time stands still
  runner.StartRoutine(runner.WaitGame(0.1f));
  runner.StartRoutine(runner.WaitReal(0.1f));
  // 0.2 s of real time pass, twice the wait, while game time gains nothing.
  for (int i = 0; i < 10; ++i) app.Tick(0.02);
  EXPECT_EQ(Count(runner.journal, "after real wait"), 1);
  EXPECT_EQ(Count(runner.journal, "after game wait"), 0);
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
  runner.StartRoutine(runner.Frames());
  runner.StartRoutine(runner.AtEnd());
  app.Tick(0.02);
  EXPECT_EQ(runner.journal, (std::vector<std::string>{"Update", "frame 1", "LateUpdate", "end of frame"}));
  app.Tick(0.02);
  EXPECT_EQ(Count(runner.journal, "frame 2"), 1);
}

TEST_F(RoutineTest, NestedRoutineRunsAsPartOfItsParent) {
  runner.StartRoutine(runner.Parent());
  EXPECT_EQ(runner.journal, (std::vector<std::string>{"child begins"}));
  // One tick finishes the child and resumes the parent, so returning from a nested routine costs
  // no extra frame.
  app.Tick(0.02);
  EXPECT_EQ(runner.journal,
            (std::vector<std::string>{"child begins", "Update", "child ends", "parent resumes", "LateUpdate"}));
}

TEST_F(RoutineTest, StopsWithDeactivationAndStopButNotWithDisable) {
  runner.StartRoutine(runner.Forever());
  // The first "tick" was noted on starting; the second comes in the frame below, with the
  // component disabled.
  runner.SetEnabled(false);
  app.Tick(0.02);
  EXPECT_EQ(Count(runner.journal, "tick"), 2) << "disabling the component alone does not stop a routine";
  object.SetActive(false);
  // Reactivation does not bring the stopped routine back, so the count stays at 2.
  object.SetActive(true);
  app.Tick(0.02);
  EXPECT_EQ(Count(runner.journal, "tick"), 2);

  // Starts although the component is still disabled, as the object is active. The count goes to 3
  // here and to 4 in the next tick, then stays there once stopped.
  const RoutineId id = runner.StartRoutine(runner.Forever());
  app.Tick(0.02);
  runner.StopRoutine(id);
  app.Tick(0.02);
  EXPECT_EQ(Count(runner.journal, "tick"), 4);
}

TEST_F(RoutineTest, CannotStartOnInactiveObject) {
  object.SetActive(false);
  // An id of 0 means that nothing was started. The body has not run even to its first wait, so
  // calling Forever() alone executes none of it.
  EXPECT_EQ(runner.StartRoutine(runner.Forever()), 0u);
  EXPECT_TRUE(runner.journal.empty());
}

TEST_F(RoutineTest, MayStopItself) {
  runner.StartRoutine(runner.StopsItself());
  app.Tick(0.02);
  EXPECT_EQ(Count(runner.journal, "stopping"), 1);
  EXPECT_EQ(Count(runner.journal, "never"), 0);
}

TEST_F(RoutineTest, EndsWithItsObject) {
  runner.StartRoutine(runner.Forever());
  app.scene().Destroy(object);
  // The object goes at the end of this tick, and the reference with it. The next tick is the one
  // in which a leftover routine would be resumed.
  app.Tick(0.02);
  app.Tick(0.02);  // ASan would flag a routine resumed after its component was freed
  EXPECT_TRUE(app.scene().objects().empty());
}

}  // namespace
}  // namespace Engine
