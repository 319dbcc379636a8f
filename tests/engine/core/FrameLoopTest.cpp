#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <vector>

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

// Records the frame time each frame is given.
class FrameTimes : public Component {
 public:
  const Base::Clock* clock = nullptr;
  std::vector<double> given;
  std::vector<double> starts;  ///< the clock as each frame ran
  void Update() override {
    given.push_back(app().time().unscaledDeltaTime);
    if (clock) starts.push_back(clock->Now());
  }
};

TEST(FrameLoopSteadiness, TheJitterOfSleepsDoesNotReachTheGameButRealTimeIsKept) {
  Application app;
  Base::ManualClock time(50.0);
  int sleeps = 0;
  // Sleeps overrun by 0 to 0.7 ms, as a loaded machine's do.
  FrameLoop loop(app, time, [&](double s) { time.Advance(s + 0.0001 * (++sleeps * 7 % 8)); });
  auto& times = app.scene().CreateObject("Times").AddComponent<FrameTimes>();
  times.clock = &time;
  const double period = 1.0 / 60.0;
  loop.Run(120);
  ASSERT_EQ(times.given.size(), 120u);
  for (size_t i = 0; i < times.given.size(); ++i) {
    EXPECT_NEAR(times.given[i], period, 1e-6) << "frame " << i;
  }
  // What the game was given stays within a snap of the real time that passed.
  const double elapsed = period + times.starts.back() - times.starts.front();
  EXPECT_NEAR(app.time().realtimeSinceStartup, elapsed, period * FrameLoop::kSnapShare);
  double jitter = 0.0;
  for (size_t i = 1; i < times.starts.size(); ++i) {
    jitter = std::max(jitter, std::fabs(times.starts[i] - times.starts[i - 1] - period));
  }
  EXPECT_GT(jitter, 0.0005) << "the frames did come unevenly";
}

TEST(FrameLoopSteadiness, AStallIsGivenWhole) {
  Application app;
  Base::ManualClock time(0.0);
  FrameLoop loop(app, time, [&](double s) { time.Advance(s); });
  auto& times = app.scene().CreateObject("Times").AddComponent<FrameTimes>();
  int frame = 0;
  loop.SetAfterFrame([&] {
    if (++frame == 3) time.Advance(0.1);  // the fourth frame comes 0.1 s late
  });
  loop.Run(6);
  ASSERT_EQ(frame, 6) << "the hook runs after every frame";
  ASSERT_EQ(times.given.size(), 6u);
  EXPECT_NEAR(times.given[3], 0.1, 1e-6);
  EXPECT_NEAR(times.given[4], 1.0 / 60.0, 1e-6);
}

// A window's renderer whose present waits for the next refresh of a 100 Hz display, or returns at once.
class VsyncRenderer final : public Renderer {
 public:
  VsyncRenderer(Base::ManualClock& clock, bool blocks) : clock_(clock), origin_(clock.Now()), blocks_(blocks) {}
  void Render(Scene&) override {
    if (blocks_) clock_.Set(origin_ + (std::floor((clock_.Now() - origin_) / 0.01 + 1e-6) + 1.0) * 0.01);
  }
  bool SavePng(const std::filesystem::path&) override { return false; }
  int width() const override { return 64; }
  int height() const override { return 64; }
  bool vsync() const override { return true; }
  int refreshRate() const override { return 100; }

 private:
  Base::ManualClock& clock_;
  double origin_;  ///< a refresh
  bool blocks_;
};

TEST(FrameLoopVsync, TheDisplaysRefreshPacesTheFrames) {
  for (const bool blocks : {true, false}) {
    Base::ManualClock time(10.0);
    ApplicationOptions options;
    options.renderer = std::make_unique<VsyncRenderer>(time, blocks);
    Application app(std::move(options));
    app.device().targetFrameRate = 30;  // not used while the display paces
    auto& times = app.scene().CreateObject("Times").AddComponent<FrameTimes>();
    int sleeps = 0;
    FrameLoop loop(app, time, [&](double s) {
      ++sleeps;
      time.Advance(s);
    });
    EXPECT_DOUBLE_EQ(loop.period(), 0.01);
    loop.Run(50);
    EXPECT_NEAR(time.Now() - 10.0, 0.5, 0.011) << (blocks ? "blocking" : "returning") << " present";
    EXPECT_EQ(sleeps, blocks ? 0 : 50) << "the loop sleeps only when the present did not wait";
    for (size_t i = 1; i < times.given.size(); ++i) EXPECT_NEAR(times.given[i], 0.01, 1e-6) << i;
  }
}

}  // namespace
}  // namespace Engine
