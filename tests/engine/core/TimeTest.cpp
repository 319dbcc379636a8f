#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

// Marks the frame in which its object is torn down.
struct DestroyWitness : Component {
  int* frame = nullptr;
  void OnDestroy() override { *frame = app().time().frameCount; }
};

// At a chosen moment starts a 0.1 s wait three ways: a routine, a delayed call and a delayed destruction.
struct WaitStarter : Component {
  int startFrame = 1;
  int startStep = 0;  ///< 0: in Update; k: in the k-th fixed call of that frame
  float delay = 0.1f;
  int stepsThisFrame = 0;
  double startedAt = -1.0;
  int routineFrame = 0, invokeFrame = 0, destroyFrame = 0;
  double routineTime = 0.0;

  void Awake() override { RegisterMethod("Due", &WaitStarter::Due); }
  void FixedUpdate() override {
    if (app().time().frameCount != startFrame) return;
    if (++stepsThisFrame == startStep) Begin();
  }
  void Update() override {
    if (app().time().frameCount == startFrame && startStep == 0) Begin();
  }
  void Begin() {
    startedAt = app().time().time;
    StartRoutine(Wait());
    Invoke("Due", delay);
    Object& doomed = scene().CreateObject("doomed");
    doomed.AddComponent<DestroyWitness>().frame = &destroyFrame;
    scene().Destroy(doomed, delay);
  }
  Routine Wait() {
    co_await WaitForSeconds(delay);
    routineFrame = app().time().frameCount;
    routineTime = app().time().time;
  }
  void Due() { invokeFrame = app().time().frameCount; }
};

struct WaitCase {
  const char* name;
  double frameSeconds;
  int startFrame;
  int startStep;
  double startedAt;  ///< game time read where the wait starts
  int dueFrame;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitsFallOnTheFrameTheyName : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitsFallOnTheFrameTheyName, RoutineDelayedCallAndDestruction) {
  const WaitCase& c = GetParam();
  Application app;
  Application::Scope scope(app);
  auto& starter = app.scene().CreateObject("s").AddComponent<WaitStarter>();
  starter.startFrame = c.startFrame;
  starter.startStep = c.startStep;
  for (int i = 0; i < c.dueFrame + 3; ++i) app.Tick(c.frameSeconds);
  EXPECT_NEAR(starter.startedAt, c.startedAt, 1e-12);
  EXPECT_EQ(starter.routineFrame, c.dueFrame);
  EXPECT_EQ(starter.invokeFrame, c.dueFrame);
  EXPECT_EQ(starter.destroyFrame, c.dueFrame);
  EXPECT_NEAR(starter.routineTime, c.dueFrame * c.frameSeconds, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Time, WaitsFallOnTheFrameTheyName,
    ::testing::Values(
        // Summed in single precision six frames of 0.02 fall short of 0.12 and the wait slipped to 0.14.
        WaitCase{"Update", 0.02, 1, 0, 0.02, 6},
        WaitCase{"UpdateLater", 0.02, 7, 0, 0.14, 12},
        // Inside a fixed call the time is the step's, not the frame's start (which made the wait count from 0).
        WaitCase{"FixedCall", 0.02, 1, 1, 0.02, 6},
        WaitCase{"FixedCallSecondFrame", 0.02, 2, 1, 0.04, 7},
        // Two steps per frame: each step's own time.
        WaitCase{"FirstOfTwoSteps", 0.04, 1, 1, 0.02, 3},
        WaitCase{"SecondOfTwoSteps", 0.04, 1, 2, 0.04, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Time, FixedCallsSeeTheirStepsTimeAndFrameTimeAfter) {
  struct Recorder : Component {
    std::vector<double> fixed, update;
    std::vector<float> fixedDelta;
    void FixedUpdate() override {
      fixed.push_back(app().time().time);
      fixedDelta.push_back(app().time().deltaTime);
    }
    void Update() override { update.push_back(app().time().time); }
  };
  Application app;
  Application::Scope scope(app);
  auto& recorder = app.scene().CreateObject("r").AddComponent<Recorder>();
  app.Tick(0.06);
  app.Tick(0.01);
  app.Tick(0.03);
  ASSERT_EQ(recorder.fixed.size(), 5u);
  const double steps[] = {0.02, 0.04, 0.06, 0.08, 0.10};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(recorder.fixed[i], steps[i], 1e-12) << i;
    EXPECT_EQ(recorder.fixedDelta[i], Time::kFixedDeltaTime);
  }
  ASSERT_EQ(recorder.update.size(), 3u);
  EXPECT_NEAR(recorder.update[0], 0.06, 1e-12);
  EXPECT_NEAR(recorder.update[1], 0.07, 1e-12);
  EXPECT_NEAR(recorder.update[2], 0.10, 1e-12);
  EXPECT_FLOAT_EQ(app.time().deltaTime, 0.03f);
}

TEST(Time, WaitsKeepTheirFrameAfterTenHours) {
  Application app;
  Application::Scope scope(app);
  app.mutableTime().time = app.mutableTime().fixedTime = 10 * 3600.0;  // a long-running match
  auto& starter = app.scene().CreateObject("s").AddComponent<WaitStarter>();
  starter.startFrame = 1;
  for (int i = 0; i < 9; ++i) app.Tick(0.02);
  EXPECT_NEAR(starter.startedAt, 36000.02, 1e-9);
  EXPECT_EQ(starter.routineFrame, 6);
  EXPECT_EQ(starter.invokeFrame, 6);
  EXPECT_EQ(starter.destroyFrame, 6);
  EXPECT_NEAR(app.time().time - 36000.0, 9 * 0.02, 1e-9) << "frame times add up without rounding to the clock";
}

TEST(Time, SecondsReadsAFloatAsTheDecimalItWasWrittenAs) {
  EXPECT_EQ(Time::Seconds(0.1f), 0.1);
  EXPECT_EQ(Time::Seconds(0.02f), 0.02);
  EXPECT_EQ(Time::Seconds(2.5f), 2.5);
  EXPECT_EQ(Time::Seconds(-0.3f), -0.3);
  EXPECT_EQ(Time::Seconds(0.0f), 0.0);
  EXPECT_EQ(Time::Seconds(1.0f / 3.0f), 0.33333334);
}

}  // namespace
}  // namespace Engine
