#include <gtest/gtest.h>

#include <ostream>

#include "base/clock/ManualClock.h"
#include "engine/core/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

// A clock that moves only when slept on, or when a frame "costs" time.
struct FakeClock {
  Base::ManualClock time{100.0};
  int sleeps = 0;
  FrameLoop Loop(Application& app) {
    return FrameLoop(app, time, [this](double s) {
      ++sleeps;
      time.Advance(s);
    });
  }
};

// Advances the fake clock during each frame and quits at a given frame.
class Worker : public Component {
 public:
  FakeClock* clock = nullptr;
  double cost = 0.0;
  int quitAtFrame = -1;
  int updates = 0;
  void Update() override {
    clock->time.Advance(cost);
    if (++updates == quitAtFrame) app().Quit();
  }
};

struct PacingCase {
  int targetFrameRate;
  double frameCost;
  int frames;
};

// Named by its inputs, e.g. "60fps_cost0.1s_4frames".
void PrintTo(const PacingCase& c, std::ostream* os) {
  *os << c.targetFrameRate << "fps_cost" << c.frameCost << "s_" << c.frames << "frames";
}

class FrameLoopPacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FrameLoopPacing, FramesGetTheRealTimeBetweenThem) {
  const auto& c = GetParam();
  Application app;
  app.device().targetFrameRate = c.targetFrameRate;
  FakeClock clock;
  auto& worker = app.scene().CreateObject("Worker").AddComponent<Worker>();
  worker.clock = &clock;
  worker.cost = c.frameCost;
  FrameLoop loop = clock.Loop(app);
  const double period = 1.0 / (c.targetFrameRate > 0 ? c.targetFrameRate : 60);
  EXPECT_DOUBLE_EQ(loop.period(), period);
  const double start = clock.time.Now();
  EXPECT_EQ(loop.Run(c.frames), c.frames);
  EXPECT_EQ(app.time().frameCount, c.frames);
  // Fast frames wait out their period; slow ones run back to back and never sleep.
  const double perFrame = std::max(period, c.frameCost);
  EXPECT_NEAR(clock.time.Now() - start, perFrame * c.frames, 1e-9);
  EXPECT_EQ(clock.sleeps, c.frameCost < period ? c.frames : 0);
  // The first frame gets one period, every later one the time since the one before.
  EXPECT_NEAR(app.time().realtimeSinceStartup, period + perFrame * (c.frames - 1), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameLoopPacing,
                         ::testing::Values(PacingCase{60, 0.0, 10}, PacingCase{-1, 0.004, 7},
                                           PacingCase{30, 0.01, 5}, PacingCase{60, 0.1, 4}));

TEST(FrameLoopQuit, StopsOnQuitAndRunsUnboundedUntilThen) {
  Application app;
  FakeClock clock;
  auto& worker = app.scene().CreateObject("Worker").AddComponent<Worker>();
  worker.clock = &clock;
  worker.quitAtFrame = 3;
  EXPECT_EQ(clock.Loop(app).Run(-1), 3);
  EXPECT_EQ(clock.Loop(app).Run(10), 0);  // already asked to quit
}

}  // namespace
}  // namespace Engine
