#include "engine/render/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"

namespace Engine {

namespace {
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
// A window is not made smaller than this many pixels either way (or the screen, when that is smaller).
constexpr int kMinimumWindow = 240;

SDL_Color ToSdlColor(Color c) { return {c.r, c.g, c.b, c.a}; }

// (minX, minY, maxX, maxY) when the four points are the corners of an axis-aligned rectangle.
std::optional<glm::vec4> AxisAlignedRect(std::span<const Vec2> p) {
  if (p.size() != 4) return std::nullopt;
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 a = p[i];
    const Vec2 b = p[(i + 1) % 4];
    // An edge that changes both x and y is slanted. The comparison is exact, so a rectangle turned
    // by even a little takes the triangle path.
    if (a.x != b.x && a.y != b.y) return std::nullopt;
  }
  const Vec2 lo = glm::min(glm::min(p[0], p[1]), glm::min(p[2], p[3]));
  const Vec2 hi = glm::max(glm::max(p[0], p[1]), glm::max(p[2], p[3]));
  // Corners without width or height are not reported as a rectangle.
  if (lo.x == hi.x || lo.y == hi.y) return std::nullopt;
  return glm::vec4(lo, hi);
}

// The quad that draws a polyline's segment from `a` to `b` in `half` the line's thickness either side, with
// square caps: each segment reaches half the thickness past its ends, which closes the joints. False for a
// segment of no length.
bool SegmentQuad(Vec2 a, Vec2 b, float half, Vec2 (&corners)[4]) {
  const Vec2 dir = Mathf::Normalize(b - a);
  if (dir == Vec2(0.0f)) return false;
  const Vec2 along = dir * half;
  const Vec2 side(-dir.y * half, dir.x * half);
  corners[0] = a - along + side;
  corners[1] = b + along + side;
  corners[2] = b + along - side;
  corners[3] = a - along - side;
  return true;
}

// A missing driver name counts as headless too.
bool IsHeadlessDriver(const char* driver) {
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}
}  // namespace

bool SdlRenderer::DisplayAvailable() {
  // Without a display named, probing would only make the X11 and Wayland clients complain on stderr.
  const bool named = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("SDL_VIDEODRIVER");
  if (!named) return false;
  // Video is started only to learn which driver SDL picks, then released. SDL counts these calls,
  // so a video subsystem already in use stays up.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool available = !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return available;
}

SdlRenderer::SdlRenderer(int width, int height)
    : width_(width), height_(height), frame_(Vec2(width, height), Vec2(width, height)) {}

std::unique_ptr<SdlRenderer> SdlRenderer::Create(const SdlRendererOptions& options) {
  if (options.width <= 0 || options.height <= 0) {
    Application::CurrentLog().Error("render: invalid surface size ", options.width, "x", options.height);
    return nullptr;
  }
  // Zero is accepted here: Open reads it as the same size as the screen.
  if (options.outputWidth < 0 || options.outputHeight < 0) {
    Application::CurrentLog().Error("render: invalid output size ", options.outputWidth, "x", options.outputHeight);
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> renderer(new SdlRenderer(options.width, options.height));
  // When no display can show a window, a request for one falls back to drawing off-screen.
  const bool window = !options.offscreen && DisplayAvailable();
  // On failure the half-opened renderer is destroyed on return, and its started flags tell the
  // destructor what to shut down.
  if (!renderer->Open(options, window)) return nullptr;
  return renderer;
}

bool SdlRenderer::Open(const SdlRendererOptions& options, bool window) {
  if (TTF_Init() != 0) {
    Application::CurrentLog().Error("render: cannot start SDL_ttf: ", TTF_GetError());
    return false;
  }
  // Set as soon as the library is up, so the destructor pairs TTF_Quit with it even if a later
  // step fails.
  ttfStarted_ = true;
  fontDir_ = options.fontDir;
  if (window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Application::CurrentLog().Error("render: cannot start SDL video: ", SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_,
                                   height_, flags));
    if (!window_) {
      Application::CurrentLog().Error("render: cannot open a window: ", SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window_.get(), std::min(width_, kMinimumWindow), std::min(height_, kMinimumWindow));
    // With -1 SDL takes the first driver that supports the flags.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    keepFrames_ = options.keepFrames;
  } else {
    MakeSoftwareTarget(options.outputWidth > 0 ? options.outputWidth : width_,
                       options.outputHeight > 0 ? options.outputHeight : height_);
  }
  // One check serves both branches: MakeSoftwareTarget's result is not looked at above, but it
  // leaves renderer_ empty when either of its steps fails.
  if (!renderer_) {
    Application::CurrentLog().Error("render: cannot create an SDL renderer: ", SDL_GetError());
    return false;
  }
  MakeCaches();
  UpdateOutput();
  return true;
}

bool SdlRenderer::MakeSoftwareTarget(int width, int height) {
  // Textures belong to their renderer: the caches go with it.
  text_.reset();
  textures_.reset();
  renderer_.reset();
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat));
  if (surface_) renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!renderer_) return false;
  raster_.SetTarget(surface_->pixels, surface_->w, surface_->h, surface_->pitch);
  return true;
}

void SdlRenderer::MakeCaches() {
  // The blend mode is state of the renderer, so a new one needs it set again; without it fills
  // would ignore the alpha of their colour.
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
  textures_ = std::make_unique<TextureCache>(renderer_.get());
  text_ = std::make_unique<TextCache>(renderer_.get(), fontDir_);
}

bool SdlRenderer::ResizeOutput(int width, int height) {
  // Only the off-screen target is resized here; a window is refused.
  if (window_ || width <= 0 || height <= 0) return false;
  if (!MakeSoftwareTarget(width, height)) {
    Application::CurrentLog().Error("render: cannot make a ", width, "x", height, " surface: ", SDL_GetError());
    return false;
  }
  MakeCaches();
  // The new surface holds no frame yet, so SavePng and ReadPixel have to refuse until the next
  // Render.
  framesDrawn_ = 0;
  UpdateOutput();
  return true;
}

int SdlRenderer::outputWidth() const {
  int w = 0;
  // The renderer is asked rather than the window, so the answer is in output pixels, not points.
  // Without a renderer it stays 0.
  if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &w, nullptr);
  return w;
}

int SdlRenderer::outputHeight() const {
  int h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), nullptr, &h);
  return h;
}

// Worked out afresh on each call, so it follows a window resized since the last frame. Drawing
// uses the copy in frame_, which Render refreshes once at its start, so one frame keeps one
// mapping throughout.
Letterbox SdlRenderer::letterbox() const {
  return Letterbox(Vec2(width_, height_), Vec2(outputWidth(), outputHeight()));
}

ScreenMapping SdlRenderer::screenMapping() const {
  // SDL's window coordinates are points; a window of high density has more output pixels than points.
  const auto windowSize = [this] {
    if (!window_) return Vec2(outputWidth(), outputHeight());
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    return Vec2(w, h);
  };
  // Both functions hold `this` and ask for the sizes when called: the mapping follows later
  // resizes, but must not outlive the renderer.
  ScreenMapping mapping;
  mapping.windowSize = windowSize;
  mapping.windowToScreen = [this, windowSize](Vec2 point) {
    const Vec2 window = windowSize();
    const Vec2 output(outputWidth(), outputHeight());
    // A window 800 points wide with 1600 output pixels has density 2, so point 100 becomes output
    // pixel 200 before the letterbox maps it to the screen. A window side of zero counts as
    // density 1 to avoid dividing by it.
    const Vec2 density(window.x > 0.0f ? output.x / window.x : 1.0f, window.y > 0.0f ? output.y / window.y : 1.0f);
    return letterbox().ToScreen(point * density);
  };
  return mapping;
}

void SdlRenderer::UpdateOutput() {
  frame_ = letterbox();
  // Off-screen, surface_ is the render target itself and must not be replaced here. Only a window
  // that keeps frames needs a separate surface to copy into.
  if (!window_ || !keepFrames_) return;
  const int w = outputWidth();
  const int h = outputHeight();
  // A new surface is made only when the size differs; an output of zero size leaves the old one in
  // place.
  if (w > 0 && h > 0 && (!surface_ || surface_->w != w || surface_->h != h)) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kFormat));
  }
}

bool SdlRenderer::fullscreen() const {
  // SDL's desktop fullscreen flag contains this bit, so both kinds of fullscreen are recognised.
  return window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlRenderer::SetFullscreen(bool on) {
  if (!window_) return false;
  if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Application::CurrentLog().Warning("render: cannot ", on ? "enter" : "leave", " fullscreen: ", SDL_GetError());
    return false;
  }
  return true;
}

bool SdlRenderer::vsync() const {
  SDL_RendererInfo info{};
  // Asks the renderer what it was given, since the driver may not have honoured the request made
  // in Open.
  return window_ && SDL_GetRendererInfo(renderer_.get(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

int SdlRenderer::refreshRate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode{};
  return SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 ? mode.refresh_rate : 0;
}

SdlRenderer::~SdlRenderer() {
  // Textures and fonts go before the renderer, the renderer before the window and SDL itself.
  text_.reset();
  textures_.reset();
  renderer_.reset();
  window_.reset();
  // Freed after the renderer, which off-screen draws into this memory.
  surface_.reset();
  // Only what Open managed to start is shut down, as it may have failed halfway.
  if (ttfStarted_) TTF_Quit();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderer::Render(Scene& scene) {
  UpdateOutput();
  const Camera* camera = Camera::Main(scene);
  const Color background = camera ? camera->backgroundColor : Color::Black();
  SDL_Renderer* target = renderer_.get();
  SDL_RenderSetClipRect(target, nullptr);
  raster_.ClearClip();
  const OutputRect view = frame_.viewport();
  const SDL_Rect viewRect{view.x, view.y, view.w, view.h};
  const Color backdrop{background.r, background.g, background.b, 255};
  if (DrawingDirect()) {
    // The bars around the view; the view takes the background as shapes reach its rows.
    const int w = outputWidth();
    const int h = outputHeight();
    raster_.FillRect(0, 0, w, view.y, Color::Black());
    raster_.FillRect(0, view.y + view.h, w, h, Color::Black());
    raster_.FillRect(0, view.y, view.x, view.y + view.h, Color::Black());
    raster_.FillRect(view.x + view.w, view.y, w, view.y + view.h, Color::Black());
    raster_.SetClip(view.x, view.y, view.w, view.h);
    raster_.FillBackground(backdrop);
  } else {
    SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
    SDL_RenderClear(target);  // the bars
    FillOutputRect(viewRect, backdrop);
  }
  SDL_RenderSetClipRect(target, &viewRect);

  // Lower sorting orders first, ties in creation order (the drawables list is in creation order).
  world_.clear();
  screen_.clear();
  const Object* last = nullptr;
  bool lastActive = false;
  for (const PhaseList::Entry& entry : scene.drawables().entries()) {
    const Component* component = entry.component;
    if (&component->object() != last) {
      last = &component->object();
      lastActive = last->alive() && last->activeInHierarchy();
    }
    if (!lastActive || !component->enabled()) continue;
    const auto* r = static_cast<const Renderable*>(component);
    auto& group = r->screenSpace() ? screen_ : world_;
    group.push_back({r->sortingOrder, group.size(), r});
  }
  const auto byOrder = [](const Queued& a, const Queued& b) {
    return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.place < b.place;
  };
  std::sort(world_.begin(), world_.end(), byOrder);
  std::sort(screen_.begin(), screen_.end(), byOrder);
  if (camera && frame_.scale() > 0.0f) {
    const Projection projection = camera->ProjectionFor(width_, height_);
    for (const Queued& q : world_) q.renderable->Draw(*this, projection);
  }
  // Pixels map to themselves: centre on the middle of the screen, half height = half the pixels.
  const Projection pixels(Vec2(width_ * 0.5f, height_ * 0.5f), height_ * 0.5f, width_, height_);
  if (frame_.scale() > 0.0f) {
    for (const Queued& q : screen_) q.renderable->Draw(*this, pixels);
  }
  SDL_RenderSetClipRect(target, nullptr);
  raster_.ClearClip();  // and fills what is left of the background

  if (!window_ && sdlQueued_) {
    SDL_RenderFlush(target);  // the frame is read from the surface
    sdlQueued_ = false;
  }
  if (window_) {
    if (keepFrames_ && surface_) {
      SDL_RenderReadPixels(target, nullptr, kFormat, surface_->pixels, surface_->pitch);
    }
    SDL_RenderPresent(target);
  }
  text_->EndFrame();
  ++framesDrawn_;
}

bool SdlRenderer::SavePng(const std::filesystem::path& file) {
  if (framesDrawn_ == 0 || !surface_) {
    Application::CurrentLog().Error("render: no frame to save to '", file.string(), "'",
                         surface_ ? "" : " (the window keeps no frames)");
    return false;
  }
  if (IMG_SavePNG(surface_.get(), file.c_str()) != 0) {
    Application::CurrentLog().Error("render: cannot write '", file.string(), "': ", IMG_GetError());
    return false;
  }
  return true;
}

// x and y count output pixels from the bottom left, not screen pixels, so they differ from what
// drawables use when the letterbox scales. A position outside the surface gives transparent black.
Color SdlRenderer::ReadPixel(int x, int y) const {
  if (framesDrawn_ == 0 || !surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
  // Surface rows run from the top down: with a height of 720, y = 0 is row 719.
  const int row = surface_->h - 1 - y;
  const auto* pixels = static_cast<const Uint8*>(surface_->pixels);
  // pitch is the length of a row in bytes and may include padding, so rows are stepped by it
  // rather than by width; a pixel of kFormat takes 4 bytes.
  const Uint32 value = *reinterpret_cast<const Uint32*>(pixels + row * surface_->pitch + x * 4);
  Color c;
  SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

bool SdlRenderer::DrawingDirect() {
  if (window_) return false;
  if (sdlQueued_) {
    SDL_RenderFlush(renderer_.get());
    sdlQueued_ = false;
  }
  return true;
}

void SdlRenderer::FillOutputRect(const SDL_Rect& rect, Color color) {
  if (DrawingDirect()) {
    raster_.FillRect(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, color);
    return;
  }
  SDL_SetRenderDrawColor(renderer_.get(), color.r, color.g, color.b, color.a);
  SDL_RenderFillRect(renderer_.get(), &rect);
}

std::span<const Vec2> SdlRenderer::ToOutput(std::span<const Vec2> points) {
  output_.clear();
  for (Vec2 p : points) output_.push_back(frame_.ToOutput(p));
  return output_;
}

void SdlRenderer::FillConvex(std::span<const Vec2> points, Color color) {
  if (points.size() < 3) return;
  if (const auto rect = AxisAlignedRect(points)) {
    // Rectangle fills take a span path (SDL's or ours), several times faster than triangles.
    // Edges snap to whole pixels one by one, so rectangles that share an edge meet without a seam.
    // A side thinner than a pixel keeps the pixel its middle is in, so thin lines never vanish.
    const SDL_FPoint topLeft = ToSdl(Vec2(rect->x, rect->w));
    const SDL_FPoint bottomRight = ToSdl(Vec2(rect->z, rect->y));
    const auto snap = [](float from, float to) {
      const auto first = static_cast<int>(std::lround(from));
      const auto last = static_cast<int>(std::lround(to));
      if (last > first) return std::pair{first, last - first};
      return std::pair{static_cast<int>(std::floor((from + to) * 0.5f)), 1};
    };
    const auto [left, width] = snap(topLeft.x, bottomRight.x);
    const auto [top, height] = snap(topLeft.y, bottomRight.y);
    FillOutputRect({left, top, width, height}, color);
    return;
  }
  if (DrawingDirect()) {
    raster_.FillConvex(ToOutput(points), color);
    return;
  }
  std::vector<SDL_Vertex>& vertices = vertices_;
  vertices.clear();
  for (Vec2 p : points) vertices.push_back({ToSdl(p), ToSdlColor(color), {0.0f, 0.0f}});
  // Zig-zag across the polygon rather than a fan from one corner: the software rasteriser walks each
  // triangle's bounding box, and a fan's long slivers would make it walk the whole shape many times.
  std::vector<int>& indices = indices_;
  indices.clear();
  int lo = 0;
  int hi = static_cast<int>(points.size()) - 1;
  for (bool advanceLo = true; hi - lo >= 2; advanceLo = !advanceLo) {
    if (advanceLo) {
      indices_.insert(indices_.end(), {lo, lo + 1, hi});
      ++lo;
    } else {
      indices_.insert(indices_.end(), {lo, hi - 1, hi});
      --hi;
    }
  }
  SDL_RenderGeometry(renderer_.get(), nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void SdlRenderer::FillMesh(std::span<const Vec2> points, std::span<const Color> colors, std::span<const int> indices) {
  if (points.empty() || indices.size() < 3 || colors.size() != points.size()) return;
  if (DrawingDirect()) {
    const std::span<const Vec2> output = ToOutput(points);
    const auto size = static_cast<int>(points.size());
    const auto valid = [size](int i) { return i >= 0 && i < size; };
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const int a = indices[i];
      const int b = indices[i + 1];
      const int c = indices[i + 2];
      if (!valid(a) || !valid(b) || !valid(c)) continue;
      raster_.FillTriangle(output[a], output[b], output[c], colors[a], colors[b], colors[c]);
    }
    return;
  }
  vertices_.clear();
  for (size_t i = 0; i < points.size(); ++i) {
    vertices_.push_back({ToSdl(points[i]), ToSdlColor(colors[i]), {0.0f, 0.0f}});
  }
  const int count = static_cast<int>(indices.size() - indices.size() % 3);
  SDL_RenderGeometry(renderer_.get(), nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices.data(),
                     count);
}

void SdlRenderer::StrokePolyline(std::span<const Vec2> points, bool closed, float thickness, Color color) {
  const size_t n = points.size();
  if (n < 2) return;
  const float half = thickness * 0.5f;
  const size_t segments = closed ? n : n - 1;
  std::vector<SDL_Vertex>& vertices = vertices_;
  std::vector<int>& indices = indices_;
  vertices.clear();
  indices.clear();
  const bool direct = DrawingDirect();
  for (size_t i = 0; i < segments; ++i) {
    Vec2 corners[4];
    if (!SegmentQuad(points[i], points[(i + 1) % n], half, corners)) continue;
    if (direct) {
      raster_.FillConvex(ToOutput(corners), color);
      continue;
    }
    const int base = static_cast<int>(vertices_.size());
    for (Vec2 p : corners) vertices_.push_back({ToSdl(p), ToSdlColor(color), {0.0f, 0.0f}});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (indices_.empty()) return;
  SDL_RenderGeometry(renderer_.get(), nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void SdlRenderer::DrawImage(const ImageDraw& image) {
  SDL_Texture* texture = textures_->Get(image.path);
  const float fill = Mathf::Clamp01(image.fill);
  if (!texture || fill <= 0.0f) return;
  int w = 0;
  int h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  const SDL_Rect source{0, 0, std::max(1, static_cast<int>(std::lround(w * fill))), h};
  const float scale = frame_.scale();
  const SDL_FPoint topLeft = ToSdl(image.center + Vec2(-image.size.x, image.size.y) * 0.5f);
  const SDL_FRect target{topLeft.x, topLeft.y, image.size.x * fill * scale, image.size.y * scale};
  const SDL_FPoint pivot{image.size.x * scale * 0.5f, image.size.y * scale * 0.5f};  // the whole image's centre
  raster_.FinishBackground();  // SDL blends over the surface as it stands
  SDL_SetTextureColorMod(texture, image.tint.r, image.tint.g, image.tint.b);
  SDL_SetTextureAlphaMod(texture, image.tint.a);
  SDL_RenderCopyExF(renderer_.get(), texture, &source, &target, -image.degrees, &pivot,
                    image.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  sdlQueued_ = true;
}

void SdlRenderer::DrawText(const TextDraw& text) {
  // Rasterised at the output's own pixel size, and copied one to one: sharp at any window size.
  const TextCache::Block& block = text_->Get(text.runs, text.pixelSize * frame_.scale(), text.alignment, text.bold);
  if (!block.texture) return;
  const float w = static_cast<float>(block.width);
  const float h = static_cast<float>(block.height);
  const SDL_FPoint anchor = ToSdl(text.anchor);
  const float left = text.alignment == TextAlignment::Left    ? anchor.x
                     : text.alignment == TextAlignment::Right ? anchor.x - w
                                                              : anchor.x - w * 0.5f;
  const SDL_FRect target{std::round(left), std::round(anchor.y - h * 0.5f), w, h};  // whole pixels keep glyphs crisp
  SDL_SetTextureAlphaMod(block.texture.get(), static_cast<Uint8>(Mathf::Clamp01(text.alpha) * 255.0f + 0.5f));
  raster_.FinishBackground();
  SDL_RenderCopyF(renderer_.get(), block.texture.get(), nullptr, &target);
  sdlQueued_ = true;
}

Vec2 SdlRenderer::MeasureText(const std::vector<TextRun>& runs, float pixelSize, bool bold) {
  const float scale = frame_.scale();
  // Without a positive scale nothing is drawn, and the division below would have no meaning.
  if (scale <= 0.0f) return Vec2(0.0f);
  // Measured as it would be drawn, then in screen pixels.
  const TextCache::Block& block = text_->Get(runs, pixelSize * scale, TextAlignment::Left, bold);
  // At scale 2, a block rasterised 100 pixels wide measures 50 screen pixels.
  return Vec2(static_cast<float>(block.width), static_cast<float>(block.height)) / scale;
}

}  // namespace Engine
