#pragma once
// Frame, game and real time of one application. Game time is kept in double precision so that waits and delayed
// calls fall on the frame they name however long the application has run; frame times stay single precision for
// game math. Inside a fixed step deltaTime is the fixed step and time is the step's time.

namespace Engine {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;
  /// How far a summed clock may fall short of a moment and still count as having reached it (one microsecond:
  /// far less than any frame, far more than the rounding of days of summed frame times).
  static constexpr double kTolerance = 1e-6;

  float deltaTime = 0.0f;          ///< seconds of game time of this frame (or the fixed step inside a fixed call)
  float unscaledDeltaTime = 0.0f;  ///< real seconds of this frame, capped
  double time = 0.0;               ///< game seconds since the application started (the step's inside a fixed call)
  double fixedTime = 0.0;          ///< game seconds simulated by fixed steps
  double realtimeSinceStartup = 0.0;
  float fixedDeltaTime = kFixedDeltaTime;
  float timeScale = 1.0f;
  int frameCount = 0;              ///< number of the frame being run (or last run), from 1
  bool inFixedStep = false;

  /// The time of the current application.
  static const Time& Current();

  /// A duration given as a float, as the decimal number it was written as (0.1f is 0.1, not 0.100000001):
  /// widened as it is, a float delay lands a little after the frame it names.
  static double Seconds(float seconds);
  /// Whether a clock reading `now` has reached `moment`.
  static bool Reached(double now, double moment) { return now + kTolerance >= moment; }
};

}  // namespace Engine
