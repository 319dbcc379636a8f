/*
 * Ticks an application against a clock until it quits or a frame limit is reached. Run measures
 * the time since the previous frame, passes it through Steady to hide jitter, then sleeps until a
 * running deadline unless the display already did the waiting.
 */
#include "engine/core/FrameLoop.h"

#include <chrono>
#include <cmath>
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
  const Renderer& renderer = app_.renderer();
  if (renderer.vsync() && renderer.refreshRate() > 0) return 1.0 / renderer.refreshRate();
  const int rate = app_.device().targetFrameRate;
  return 1.0 / (rate > 0 ? rate : kDefaultFrameRate);
}

// At a step of 0.020, a measured 0.0205 is given as 0.020 and 0.0005 stays owed; a following
// 0.0206 then totals 0.0211, outside the 5 percent, so all of it is given and nothing is owed.
double FrameLoop::Steady(double measured, double step) {
  const double total = measured + owed_;
  const double given = std::fabs(total - step) <= step * kSnapShare ? step : total;
  owed_ = total - given;
  return given;
}

int FrameLoop::Run(int maxFrames) {
  int frames = 0;
  double deadline = clock_.Now();
  double last = deadline - period();
  while (!app_.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
    const double now = clock_.Now();
    const double step = period();  // read each frame: the game may change the target rate
    app_.Tick(Steady(now - last, step));
    last = now;
    ++frames;
    if (afterFrame_) afterFrame_();
    deadline += step;
    const double after = clock_.Now();
    // A present that waited for the display has paced the frame; one that did not (a hidden window) is paced here.
    const bool displayPaced = app_.renderer().vsync() && after - now >= step * 0.5;
    // A lag of up to one step keeps the deadline, so later frames sleep less and make it up; a
    // longer one is forgiven.
    if (displayPaced || after - deadline > step) {
      deadline = after;
    } else if (deadline > after) {
      sleep_(deadline - after);
    }
  }
  return frames;
}

}  // namespace Engine
