#pragma once
// A bare application drawing one scene off-screen through a camera the test frames: for looks built by hand
// (a renderer, a drawn hierarchy) without a match around them. Frames tick on a fixed 60 Hz clock.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/math/Mathf.h"
#include "engine/render/Color.h"

namespace Engine {
class Camera;
class Scene;
class SdlRenderer;
}  // namespace Engine

namespace Orvane::Testing {

class OffscreenView {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  static constexpr Engine::Color kBackground{10, 12, 22, 255};

  OffscreenView(int width, int height, Engine::Color background = kBackground);
  ~OffscreenView();

  Engine::Application& app() { return *app_; }
  Engine::Scene& scene();
  /// Frames `halfHeight` world units around `center` and runs (and draws) `frames` frames.
  void View(Engine::Vec2 center, float halfHeight, int frames = 1);
  /// The last frame's pixel at a world point.
  Engine::Color At(Engine::Vec2 world) const;
  /// The last frame's pixels, row by row.
  std::vector<Engine::Color> Frame() const;
  /// Writes the last frame when ORVANE_LOOK_DIR names a folder; true when written or not asked for.
  bool SaveIfAsked(const std::string& name) const;

 private:
  int width_;
  int height_;
  Engine::SdlRenderer* renderer_ = nullptr;
  std::unique_ptr<Engine::Application> app_;
  Engine::Camera* camera_ = nullptr;
};

}  // namespace Orvane::Testing
