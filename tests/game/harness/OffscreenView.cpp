#include "game/harness/OffscreenView.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"

namespace Orvane::Testing {

OffscreenView::OffscreenView(int width, int height, Engine::Color background) : width_(width), height_(height) {
  Engine::SdlRendererOptions offscreen;
  offscreen.width = width;
  offscreen.height = height;
  offscreen.offscreen = true;
  offscreen.keepFrames = true;
  auto renderer = Engine::SdlRenderer::Create(offscreen);
  renderer_ = renderer.get();
  Engine::ApplicationOptions options;
  options.renderer = std::move(renderer);
  options.input = std::make_unique<Engine::NullInputBackend>();
  app_ = std::make_unique<Engine::Application>(std::move(options));
  Engine::Application::Scope scope(*app_);
  camera_ = &app_->scene().CreateObject("Main Camera").AddComponent<Engine::Camera>();
  camera_->backgroundColor = background;
}

OffscreenView::~OffscreenView() = default;

Engine::Scene& OffscreenView::scene() { return app_->scene(); }

void OffscreenView::View(Engine::Vec2 center, float halfHeight, int frames) {
  Engine::Application::Scope scope(*app_);
  camera_->transform().SetPosition({center.x, center.y, 0.0f});
  camera_->orthographicSize = halfHeight;
  for (int i = 0; i < frames; ++i) app_->Tick(kFrame);
}

Engine::Color OffscreenView::At(Engine::Vec2 world) const {
  if (!renderer_) return {};
  const Engine::Vec2 p = camera_->ProjectionFor(width_, height_).WorldToScreen(world);
  return renderer_->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

std::vector<Engine::Color> OffscreenView::Frame() const {
  std::vector<Engine::Color> pixels;
  if (!renderer_) return pixels;
  pixels.reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) pixels.push_back(renderer_->ReadPixel(x, y));
  }
  return pixels;
}

bool OffscreenView::SaveIfAsked(const std::string& name) const {
  const char* dir = std::getenv("ORVANE_LOOK_DIR");
  if (!dir || !*dir) return true;
  return renderer_ && renderer_->SavePng(std::filesystem::path(dir) / name);
}

}  // namespace Orvane::Testing
