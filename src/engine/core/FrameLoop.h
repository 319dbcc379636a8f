#pragma once
// Runs an application's frames in real time at a steady pace: the display's refresh when the renderer waits for
// it (vsync), otherwise the device's target frame rate (60 by default).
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
  /// A frame's time differing from the period by less than this share of it counts as one period.
  static constexpr double kSnapShare = 0.05;

  /// Paces with the steady clock and real sleeps.
  explicit FrameLoop(Application& app);
  /// `clock` must outlive the loop.
  FrameLoop(Application& app, const Base::Clock& clock, Sleep sleep);
  FrameLoop(const FrameLoop&) = delete;  // may point at its own steady clock
  FrameLoop& operator=(const FrameLoop&) = delete;

  /// Called after every frame.
  void SetAfterFrame(std::function<void()> afterFrame) { afterFrame_ = std::move(afterFrame); }
  /// Ticks until the application asks to quit or `maxFrames` frames ran (negative: no limit), and returns the
  /// number of frames run. Each frame gets the real time since the one before (the first, one period), except
  /// that a time within `kSnapShare` of the period is given as the period and the difference carried to later
  /// frames: the jitter of sleeps and clocks does not reach the game, which still keeps to real time. A loop
  /// that fell behind by more than a frame does not rush to catch up. With vsync the loop does not sleep while
  /// showing a frame takes the time of one.
  int Run(int maxFrames);
  /// Seconds per frame: one refresh of the display with vsync, else one at the target frame rate.
  double period() const;

 private:
  double Steady(double measured, double step);

  Application& app_;
  std::optional<Base::SteadyClock> steady_;
  const Base::Clock& clock_;
  Sleep sleep_;
  std::function<void()> afterFrame_;
  double owed_ = 0.0;  ///< real time not yet given to the game (negative: given ahead)
};

}  // namespace Engine
