#include "engine/core/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/core/Application.h"

namespace Engine {

namespace {
constexpr int kDefaultFrameRate = 60;

void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
}  // namespace

FrameLoop::FrameLoop(Application& app) : app_(app), steady_(std::in_place), clock_(*steady_), sleep_(SleepSeconds) {}

FrameLoop::FrameLoop(Application& app, const Base::Clock& clock, Sleep sleep)
    : app_(app), clock_(clock), sleep_(std::move(sleep)) {}

double FrameLoop::period() const {
  const int rate = app_.device().targetFrameRate;
  return 1.0 / (rate > 0 ? rate : kDefaultFrameRate);
}

int FrameLoop::Run(int maxFrames) {
  int frames = 0;
  double deadline = clock_.Now();
  double last = deadline - period();
  while (!app_.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
    const double now = clock_.Now();
    app_.Tick(now - last);
    last = now;
    ++frames;
    const double step = period();  // read each frame: the game may change the target rate
    deadline += step;
    const double after = clock_.Now();
    if (deadline > after) {
      sleep_(deadline - after);
    } else if (after - deadline > step) {
      deadline = after;
    }
  }
  return frames;
}

}  // namespace Engine
