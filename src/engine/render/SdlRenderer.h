#pragma once
// SDL2 renderer: a window when a display exists, otherwise a software renderer on an off-screen surface.
// Draws the main camera's view (world renderables by sorting order) and then the screen-space widgets.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlDeleter.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureCache.h"

namespace Engine {

struct SdlRendererOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Orvane";
  /// Draw on a surface even when a display exists.
  bool offscreen = false;
  /// With a window: keep a copy of every frame so SavePng works (costs a read-back per frame).
  bool keepFrames = false;
  std::filesystem::path fontDir = "/usr/share/fonts/truetype/dejavu";
};

class SdlRenderer final : public Renderer, public Painter {
 public:
  /// A window, or an off-screen surface when asked or when there is no display. nullptr (logged) on failure.
  static std::unique_ptr<SdlRenderer> Create(const SdlRendererOptions& options);
  /// True when SDL can open real windows: a display is named (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER) and
  /// the video driver SDL picks is neither "offscreen" nor "dummy".
  static bool DisplayAvailable();

  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  bool offscreen() const { return !window_; }
  const TextCache& textCache() const { return *text_; }
  const TextureCache& textureCache() const { return *textures_; }
  /// A pixel of the last frame drawn (origin bottom-left); transparent black when no frame is kept.
  Color ReadPixel(int x, int y) const;

  // Renderer
  void Render(Scene& scene) override;
  bool SavePng(const std::filesystem::path& file) override;
  int width() const override { return width_; }
  int height() const override { return height_; }

  // Painter
  void FillConvex(std::span<const Vec2> points, Color color) override;
  void StrokePolyline(std::span<const Vec2> points, bool closed, float thickness, Color color) override;
  void DrawImage(const ImageDraw& image) override;
  void DrawText(const TextDraw& text) override;
  Vec2 MeasureText(const std::vector<TextRun>& runs, float pixelSize, bool bold) override;

 private:
  SdlRenderer(int width, int height);
  bool Open(const SdlRendererOptions& options, bool window);
  SDL_FPoint ToSdl(Vec2 p) const { return {p.x, static_cast<float>(height_) - p.y}; }

  int width_;
  int height_;
  bool videoStarted_ = false;
  bool ttfStarted_ = false;
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Surface> surface_;  ///< off-screen target, or the kept copy of a window's last frame
  SdlPtr<SDL_Renderer> renderer_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextCache> text_;
  bool keepFrames_ = false;
  int framesDrawn_ = 0;
};

}  // namespace Engine
