#pragma once
// SDL2 renderer: a window when a display exists, otherwise a software renderer on an off-screen surface.
// Off-screen, shapes are filled straight into the surface by a SpanRasterizer (SDL's software triangles cost
// many times more), while images and text still go through SDL's blitters, in the order drawn.
// Draws the main camera's view (world renderables by sorting order) and then the screen-space widgets, on a screen
// of fixed size that is letterboxed into the output: a window resized at will, fullscreen, or of high density is
// filled as far as the screen's proportions allow, shapes and text drawn at the output's own pixels.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/ScreenMapping.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlDeleter.h"
#include "engine/render/SpanRasterizer.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureCache.h"

namespace Engine {

class Renderable;

struct SdlRendererOptions {
  /// The screen, in pixels: what cameras and widgets draw in, and the window's first size.
  int width = 1280;
  int height = 720;
  std::string title = "Orvane";
  /// Draw on a surface even when a display exists.
  bool offscreen = false;
  /// Off-screen: the size of the surface the screen is shown on, as a resized window would; 0 takes the screen's.
  int outputWidth = 0;
  int outputHeight = 0;
  /// With a window: keep a copy of every frame so SavePng works (costs a read-back per frame).
  bool keepFrames = false;
  /// With a window: show each frame at the display's refresh.
  bool vsync = true;
  /// With a window: start filling the display.
  bool fullscreen = false;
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
  /// The pixels drawn into: the window's drawable area (as of now) or the off-screen surface.
  int outputWidth() const;
  int outputHeight() const;
  /// Where the screen sits in the output as of now.
  Letterbox letterbox() const;
  /// Off-screen: draws from now on into a surface of this size, as into a resized window. False with a window.
  bool ResizeOutput(int width, int height);
  /// The window's coordinates to screen pixels, following resizes; for SdlInputBackend.
  ScreenMapping screenMapping() const;
  const TextCache& textCache() const { return *text_; }
  const TextureCache& textureCache() const { return *textures_; }
  /// A pixel of the last frame drawn, in output pixels (origin bottom-left); transparent black when no frame is
  /// kept. Output and screen pixels are the same while the output has the screen's size.
  Color ReadPixel(int x, int y) const;

  // Renderer
  void Render(Scene& scene) override;
  bool SavePng(const std::filesystem::path& file) override;
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool fullscreen() const override;
  bool SetFullscreen(bool on) override;
  bool vsync() const override;
  int refreshRate() const override;

  // Painter
  void FillConvex(std::span<const Vec2> points, Color color) override;
  void FillMesh(std::span<const Vec2> points, std::span<const Color> colors, std::span<const int> indices) override;
  void StrokePolyline(std::span<const Vec2> points, bool closed, float thickness, Color color) override;
  void DrawImage(const ImageDraw& image) override;
  void DrawText(const TextDraw& text) override;
  Vec2 MeasureText(const std::vector<TextRun>& runs, float pixelSize, bool bold) override;

 private:
  SdlRenderer(int width, int height);
  bool Open(const SdlRendererOptions& options, bool window);
  bool MakeSoftwareTarget(int width, int height);
  void MakeCaches();
  /// Takes up the output's size for the frame about to be drawn.
  void UpdateOutput();
  SDL_FPoint ToSdl(Vec2 p) const {
    const Vec2 o = frame_.ToOutput(p);
    return {o.x, o.y};
  }
  /// Off-screen: true, after SDL has drawn what it was given so far, so that the span rasteriser draws over it.
  bool DrawingDirect();
  /// Output pixels, whichever way shapes are drawn.
  void FillOutputRect(const SDL_Rect& rect, Color color);
  /// The screen points in output pixels, into output_.
  std::span<const Vec2> ToOutput(std::span<const Vec2> points);

  int width_;
  int height_;
  std::filesystem::path fontDir_;
  Letterbox frame_;  ///< of the frame being drawn
  bool videoStarted_ = false;
  bool ttfStarted_ = false;
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Surface> surface_;  ///< off-screen target, or the kept copy of a window's last frame
  SdlPtr<SDL_Renderer> renderer_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextCache> text_;
  bool keepFrames_ = false;
  int framesDrawn_ = 0;
  // Kept between frames, so that drawing a frame does not allocate.
  struct Queued {
    int sortingOrder;
    size_t place;
    const Renderable* renderable;
  };
  std::vector<Queued> world_;
  std::vector<Queued> screen_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<Vec2> output_;
  SpanRasterizer raster_;  ///< off-screen: draws the shapes into surface_
  bool sdlQueued_ = false;  ///< SDL was given something to draw since it last drew
};

}  // namespace Engine
