#pragma once
// Runs an application's frames in real time, paced to its device's target frame rate (60 by default).
#include <functional>
#include <optional>

#include "base/clock/Clock.h"
#include "base/clock/SteadyClock.h"

namespace Engine {

class Application;

class FrameLoop {
 public:
  /// Waits about that many seconds.
  using Sleep = std::function<void(double)>;

  /// Paces with the steady clock and real sleeps.
  explicit FrameLoop(Application& app);
  /// `clock` must outlive the loop.
  FrameLoop(Application& app, const Base::Clock& clock, Sleep sleep);
  FrameLoop(const FrameLoop&) = delete;  // may point at its own steady clock
  FrameLoop& operator=(const FrameLoop&) = delete;

  /// Ticks until the application asks to quit or `maxFrames` frames ran (negative: no limit).
  /// Each frame gets the real time since the one before (the first, one frame period). A loop that fell behind
  /// by more than a frame does not rush to catch up. Returns the number of frames run.
  int Run(int maxFrames);
  /// Seconds per frame at the target frame rate.
  double period() const;

 private:
  Application& app_;
  std::optional<Base::SteadyClock> steady_;
  const Base::Clock& clock_;
  Sleep sleep_;
};

}  // namespace Engine
