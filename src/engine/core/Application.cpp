/*
 * Drives one engine instance frame by frame. Tick makes the instance current for the calling
 * thread, advances the clocks, polls input, takes the active scene through its phases, renders it
 * and saves preferences when due. Lookups such as Time::Current go through a thread-local pointer
 * that nested Scope objects set and restore, so code outside a Tick needs a Scope before it calls
 * Current.
 */
#include "engine/core/Application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

namespace {
// One per thread: a Scope opened on one thread does not make its application current on another.
thread_local Application* current = nullptr;
// Bounds the catch-up after a stall: at most this many fixed steps in one frame.
constexpr int kMaxFixedStepsPerFrame = 17;

std::filesystem::path TemporaryFolder() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : folder;
}
}  // namespace

const Time& Time::Current() { return Application::Current().time(); }

Application::Application(ApplicationOptions options)
    : random_(options.seed),
      prefs_(std::make_unique<Prefs>(options.profileDir.empty() ? std::filesystem::path{}
                                                                 : options.profileDir / "prefs.json",
                                     log_)),
      renderer_(options.renderer ? std::move(options.renderer) : std::make_unique<NullRenderer>()),
      input_(options.input ? std::move(options.input) : std::make_unique<NullInputBackend>()),
      audio_(options.audio ? std::move(options.audio) : std::make_unique<NullAudio>()),
      scenes_(*this),
      cacheDir_(options.cacheDir.empty() ? TemporaryFolder() / "orvane-cache" : std::move(options.cacheDir)) {}

// Code run by the unload may look up the current application, hence the Scope. Saving comes after
// it so that preferences changed during the unload are written too.
Application::~Application() {
  Scope scope(*this);
  scenes_.active().Unload();
  prefs_->Save();
}

Application& Application::Current() {
  if (!current) {
    std::fprintf(stderr, "fatal: no application is current (wrap the call in Application::Scope)\n");
    std::abort();
  }
  return *current;
}

Application* Application::CurrentOrNull() { return current; }

Base::Log& Application::CurrentLog() {
  if (current) return current->log();
  static Base::Log processLog;
  return processLog;
}

// Scopes must end in the reverse order of their opening, since each puts back the pointer it
// found.
Application::Scope::Scope(Application& app) : previous_(current) { current = &app; }
Application::Scope::~Scope() { current = previous_; }

void Application::Tick(double realDeltaSeconds) {
  Scope scope(*this);
  ++time_.frameCount;
  const double realDt = std::max(0.0, realDeltaSeconds);
  time_.realtimeSinceStartup += realDt;
  const double cappedDt = std::min(realDt, Time::kMaximumDeltaTime);
  time_.unscaledDeltaTime = static_cast<float>(cappedDt);
  const double dt = cappedDt * static_cast<double>(time_.timeScale);

  if (input_.Poll(time_.unscaledDeltaTime)) quitRequested_ = true;
  BeforeFrame();

  Scene& current = scenes_.active();
  current.RunPendingStarts();

  // Inside the fixed steps the game time is each step's; the frame's follows them.
  const double frameTime = time_.time + dt;
  const double step = Time::Seconds(time_.fixedDeltaTime);
  fixedAccumulator_ += dt;
  int steps = 0;
  // The counter passes the limit only if a further step was still due. After 17 steps with less
  // than one left over, it stays 17 and the remainder carries into the next frame; with more left,
  // the failing test makes it 18 and the backlog is dropped below.
  while (Time::Reached(fixedAccumulator_, step) && steps++ < kMaxFixedStepsPerFrame) {
    fixedAccumulator_ -= step;
    time_.fixedTime += step;
    time_.time = time_.fixedTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    current.RunFixedUpdate();
    if (current.hasPhysics()) current.physics().Step(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  if (steps > kMaxFixedStepsPerFrame) fixedAccumulator_ = 0.0;

  time_.deltaTime = static_cast<float>(dt);
  time_.time = frameTime;
  current.RunUpdate();
  current.RunDelayedCallsAndRoutines();
  current.RunLateUpdate();
  current.ProcessDestruction();
  scenes_.ApplyPendingLoad();

  // The load just applied may have replaced the active scene, so it is looked up again.
  Scene& shown = scenes_.active();
  renderer_->Render(shown);
  shown.RunEndOfFrame();
  prefs_->SaveIfDue(time_.realtimeSinceStartup);
}

}  // namespace Engine
