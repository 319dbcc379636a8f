#pragma once
// Runs an application's frames in real time, paced to its device's target frame rate (60 by default).
#include <functional>

namespace Engine {

class Application;

class FrameLoop {
 public:
  /// Monotonic seconds.
  using Clock = std::function<double()>;
  /// Waits about that many seconds.
  using Sleep = std::function<void(double)>;

  /// Paces with the steady clock and real sleeps.
  explicit FrameLoop(Application& app);
  FrameLoop(Application& app, Clock clock, Sleep sleep);

  /// Ticks until the application asks to quit or `maxFrames` frames ran (negative: no limit).
  /// Each frame gets the real time since the one before (the first, one frame period). A loop that fell behind
  /// by more than a frame does not rush to catch up. Returns the number of frames run.
  int Run(int maxFrames);
  /// Seconds per frame at the target frame rate.
  double period() const;

 private:
  Application& app_;
  Clock clock_;
  Sleep sleep_;
};

}  // namespace Engine
