#include "engine/render/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"

namespace Engine {

namespace {
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_Color ToSdlColor(Color c) { return {c.r, c.g, c.b, c.a}; }

// (minX, minY, maxX, maxY) when the four points are the corners of an axis-aligned rectangle.
std::optional<glm::vec4> AxisAlignedRect(std::span<const Vec2> p) {
  if (p.size() != 4) return std::nullopt;
  for (size_t i = 0; i < 4; ++i) {
    const Vec2 a = p[i];
    const Vec2 b = p[(i + 1) % 4];
    if (a.x != b.x && a.y != b.y) return std::nullopt;
  }
  const Vec2 lo = glm::min(glm::min(p[0], p[1]), glm::min(p[2], p[3]));
  const Vec2 hi = glm::max(glm::max(p[0], p[1]), glm::max(p[2], p[3]));
  if (lo.x == hi.x || lo.y == hi.y) return std::nullopt;
  return glm::vec4(lo, hi);
}

bool IsHeadlessDriver(const char* driver) {
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}
}  // namespace

bool SdlRenderer::DisplayAvailable() {
  // Without a display named, probing would only make the X11 and Wayland clients complain on stderr.
  const bool named = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("SDL_VIDEODRIVER");
  if (!named) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool available = !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return available;
}

SdlRenderer::SdlRenderer(int width, int height) : width_(width), height_(height) {}

std::unique_ptr<SdlRenderer> SdlRenderer::Create(const SdlRendererOptions& options) {
  if (options.width <= 0 || options.height <= 0) {
    Application::CurrentLog().Error("render: invalid surface size ", options.width, "x", options.height);
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> renderer(new SdlRenderer(options.width, options.height));
  const bool window = !options.offscreen && DisplayAvailable();
  if (!renderer->Open(options, window)) return nullptr;
  return renderer;
}

bool SdlRenderer::Open(const SdlRendererOptions& options, bool window) {
  if (TTF_Init() != 0) {
    Application::CurrentLog().Error("render: cannot start SDL_ttf: ", TTF_GetError());
    return false;
  }
  ttfStarted_ = true;
  if (window) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Application::CurrentLog().Error("render: cannot start SDL video: ", SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_,
                                   height_, SDL_WINDOW_SHOWN));
    if (!window_) {
      Application::CurrentLog().Error("render: cannot open a window: ", SDL_GetError());
      return false;
    }
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    keepFrames_ = options.keepFrames;
    if (keepFrames_) surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, kFormat));
  } else {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, kFormat));
    if (surface_) renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  }
  if (!renderer_) {
    Application::CurrentLog().Error("render: cannot create an SDL renderer: ", SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
  textures_ = std::make_unique<TextureCache>(renderer_.get());
  text_ = std::make_unique<TextCache>(renderer_.get(), options.fontDir);
  return true;
}

SdlRenderer::~SdlRenderer() {
  // Textures and fonts go before the renderer, the renderer before the window and SDL itself.
  text_.reset();
  textures_.reset();
  renderer_.reset();
  window_.reset();
  surface_.reset();
  if (ttfStarted_) TTF_Quit();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderer::Render(Scene& scene) {
  const Camera* camera = Camera::Main(scene);
  const Color background = camera ? camera->backgroundColor : Color::Black();
  SDL_SetRenderDrawColor(renderer_.get(), background.r, background.g, background.b, 255);
  SDL_RenderClear(renderer_.get());

  std::vector<const Renderable*> world;
  std::vector<const Renderable*> screen;
  for (const Renderable* r : scene.FindObjectsOfType<Renderable>()) {
    if (r->enabled()) (r->screenSpace() ? screen : world).push_back(r);
  }
  const auto byOrder = [](const Renderable* a, const Renderable* b) { return a->sortingOrder < b->sortingOrder; };
  std::stable_sort(world.begin(), world.end(), byOrder);
  std::stable_sort(screen.begin(), screen.end(), byOrder);
  if (camera) {
    const Projection projection = camera->ProjectionFor(width_, height_);
    for (const Renderable* r : world) r->Draw(*this, projection);
  }
  // Pixels map to themselves: centre on the middle of the surface, half height = half the pixels.
  const Projection pixels(Vec2(width_ * 0.5f, height_ * 0.5f), height_ * 0.5f, width_, height_);
  for (const Renderable* r : screen) r->Draw(*this, pixels);

  if (window_) {
    if (keepFrames_ && surface_) {
      SDL_RenderReadPixels(renderer_.get(), nullptr, kFormat, surface_->pixels, surface_->pitch);
    }
    SDL_RenderPresent(renderer_.get());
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

Color SdlRenderer::ReadPixel(int x, int y) const {
  if (framesDrawn_ == 0 || !surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const int row = height_ - 1 - y;
  const auto* pixels = static_cast<const Uint8*>(surface_->pixels);
  const Uint32 value = *reinterpret_cast<const Uint32*>(pixels + row * surface_->pitch + x * 4);
  Color c;
  SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

void SdlRenderer::FillConvex(std::span<const Vec2> points, Color color) {
  if (points.size() < 3) return;
  if (const auto rect = AxisAlignedRect(points)) {
    // Rectangle fills take SDL's span path, several times faster than triangles in the software renderer.
    // Edges snap to whole pixels one by one, so rectangles that share an edge meet without a seam.
    const SDL_FPoint topLeft = ToSdl(Vec2(rect->x, rect->w));
    const SDL_FPoint bottomRight = ToSdl(Vec2(rect->z, rect->y));
    const int left = static_cast<int>(std::lround(topLeft.x));
    const int top = static_cast<int>(std::lround(topLeft.y));
    const SDL_Rect target{left, top, static_cast<int>(std::lround(bottomRight.x)) - left,
                          static_cast<int>(std::lround(bottomRight.y)) - top};
    SDL_SetRenderDrawColor(renderer_.get(), color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer_.get(), &target);
    return;
  }
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(points.size());
  for (Vec2 p : points) vertices.push_back({ToSdl(p), ToSdlColor(color), {0.0f, 0.0f}});
  // Zig-zag across the polygon rather than a fan from one corner: the software rasteriser walks each
  // triangle's bounding box, and a fan's long slivers would make it walk the whole shape many times.
  std::vector<int> indices;
  indices.reserve((points.size() - 2) * 3);
  int lo = 0;
  int hi = static_cast<int>(points.size()) - 1;
  for (bool advanceLo = true; hi - lo >= 2; advanceLo = !advanceLo) {
    if (advanceLo) {
      indices.insert(indices.end(), {lo, lo + 1, hi});
      ++lo;
    } else {
      indices.insert(indices.end(), {lo, hi - 1, hi});
      --hi;
    }
  }
  SDL_RenderGeometry(renderer_.get(), nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void SdlRenderer::StrokePolyline(std::span<const Vec2> points, bool closed, float thickness, Color color) {
  const size_t n = points.size();
  if (n < 2) return;
  const float half = thickness * 0.5f;
  const size_t segments = closed ? n : n - 1;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (size_t i = 0; i < segments; ++i) {
    const Vec2 a = points[i];
    const Vec2 b = points[(i + 1) % n];
    const Vec2 dir = Mathf::Normalize(b - a);
    if (dir == Vec2(0.0f)) continue;
    // Square caps: each segment reaches half the thickness past its ends, which closes the joints.
    const Vec2 along = dir * half;
    const Vec2 side(-dir.y * half, dir.x * half);
    const int base = static_cast<int>(vertices.size());
    for (Vec2 p : {a - along + side, b + along + side, b + along - side, a - along - side}) {
      vertices.push_back({ToSdl(p), ToSdlColor(color), {0.0f, 0.0f}});
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (indices.empty()) return;
  SDL_RenderGeometry(renderer_.get(), nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void SdlRenderer::DrawImage(const ImageDraw& image) {
  SDL_Texture* texture = textures_->Get(image.path);
  const float fill = Mathf::Clamp01(image.fill);
  if (!texture || fill <= 0.0f) return;
  int w = 0;
  int h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  const SDL_Rect source{0, 0, std::max(1, static_cast<int>(std::lround(w * fill))), h};
  const SDL_FPoint topLeft = ToSdl(image.center + Vec2(-image.size.x, image.size.y) * 0.5f);
  const SDL_FRect target{topLeft.x, topLeft.y, image.size.x * fill, image.size.y};
  const SDL_FPoint pivot{image.size.x * 0.5f, image.size.y * 0.5f};  // the whole image's centre
  SDL_SetTextureColorMod(texture, image.tint.r, image.tint.g, image.tint.b);
  SDL_SetTextureAlphaMod(texture, image.tint.a);
  SDL_RenderCopyExF(renderer_.get(), texture, &source, &target, -image.degrees, &pivot,
                    image.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SdlRenderer::DrawText(const TextDraw& text) {
  const TextCache::Block& block = text_->Get(text.runs, text.pixelSize, text.alignment, text.bold);
  if (!block.texture) return;
  const float w = static_cast<float>(block.width);
  const float h = static_cast<float>(block.height);
  const float left = text.alignment == TextAlignment::Left    ? text.anchor.x
                     : text.alignment == TextAlignment::Right ? text.anchor.x - w
                                                              : text.anchor.x - w * 0.5f;
  const SDL_FPoint topLeft = ToSdl(Vec2(left, text.anchor.y + h * 0.5f));
  const SDL_FRect target{std::round(topLeft.x), std::round(topLeft.y), w, h};  // whole pixels keep glyphs crisp
  SDL_SetTextureAlphaMod(block.texture.get(), static_cast<Uint8>(Mathf::Clamp01(text.alpha) * 255.0f + 0.5f));
  SDL_RenderCopyF(renderer_.get(), block.texture.get(), nullptr, &target);
}

Vec2 SdlRenderer::MeasureText(const std::vector<TextRun>& runs, float pixelSize, bool bold) {
  const TextCache::Block& block = text_->Get(runs, pixelSize, TextAlignment::Left, bold);
  return Vec2(static_cast<float>(block.width), static_cast<float>(block.height));
}

}  // namespace Engine
