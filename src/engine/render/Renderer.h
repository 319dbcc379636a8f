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
  /// Size of the screen in pixels: what cameras and widgets draw in, however large the output it is shown on.
  virtual int width() const = 0;
  virtual int height() const = 0;
  /// Whether the window fills its display; false without a window.
  virtual bool fullscreen() const { return false; }
  /// Switches a window to fill its display, or back. False (and nothing changes) without a window.
  virtual bool SetFullscreen(bool /*on*/) { return false; }
  /// Whether showing a frame waits for the display's refresh, which then paces the frames.
  virtual bool vsync() const { return false; }
  /// The refresh rate of the window's display in Hz; 0 when unknown or without a window.
  virtual int refreshRate() const { return 0; }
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
