#pragma once
// Draws a scene; never changes it. Backends: SdlRenderer (window or off-screen) and NullRenderer.
#include <filesystem>

namespace Engine {

class Scene;

class Renderer {
 public:
  virtual ~Renderer() = default;
  /// Draws one frame of the scene's cameras, sprites, shapes, text and widgets.
  virtual void Render(Scene& scene) = 0;
  /// Writes the last frame drawn as a PNG. False (and logged) when there is nothing to save or the write failed.
  virtual bool SavePng(const std::filesystem::path& file) = 0;
  /// Size of the drawing surface in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
};

class NullRenderer final : public Renderer {
 public:
  NullRenderer(int width = 1280, int height = 720) : width_(width), height_(height) {}
  void Render(Scene&) override {}
  bool SavePng(const std::filesystem::path&) override { return false; }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  int width_;
  int height_;
};

}  // namespace Engine
