#pragma once
// Frame, game and real time of one application. Inside a fixed step deltaTime is the fixed step.

namespace Engine {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  float deltaTime = 0.0f;          ///< seconds of game time of this frame (or the fixed step inside a fixed call)
  float unscaledDeltaTime = 0.0f;  ///< real seconds of this frame, capped
  float time = 0.0f;               ///< game seconds since the application started
  float fixedTime = 0.0f;          ///< game seconds simulated by fixed steps
  double realtimeSinceStartup = 0.0;
  float fixedDeltaTime = kFixedDeltaTime;
  float timeScale = 1.0f;
  int frameCount = 0;              ///< number of the frame being run (or last run), from 1
  bool inFixedStep = false;

  /// The time of the current application.
  static const Time& Current();
};

}  // namespace Engine
