#include "game/harness/ContactSheet.h"

#include <SDL_image.h>

#include <cstdlib>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"
#include "engine/render/SdlRenderer.h"

namespace Orvane::Testing {

namespace {

// Climbs the parent chain starting at the object itself, so the subject counts as being under
// itself.
bool Under(const Engine::Object& object, const Engine::Object& subject) {
  for (const Engine::Transform* t = &object.transform(); t; t = t->parent()) {
    if (&t->object() == &subject) return true;
  }
  return false;
}

}  // namespace

ContactSheet::ContactSheet(int columns, int rows, int cellPixels, float cellWorld)
    : columns_(columns), rows_(rows), cellPixels_(cellPixels), cellWorld_(cellWorld) {
  Engine::SdlRendererOptions options;
  // The target is the size of one cell, not of the sheet: one renderer serves every cell in turn.
  options.width = cellPixels;
  options.height = cellPixels;
  options.offscreen = true;
  renderer_ = Engine::SdlRenderer::Create(options);
  cells_.resize(static_cast<size_t>(columns * rows));
}

// Defined here because the header only forward-declares SdlRenderer, and unique_ptr needs the
// complete type to delete it.
ContactSheet::~ContactSheet() = default;

void ContactSheet::Shoot(int index, Engine::Scene& scene, const Engine::Object& subject, Engine::Vec2 center) {
  if (!renderer_) return;
  Engine::Camera* camera = Engine::Camera::Main(scene);
  if (!camera) return;
  // Everything else is switched off for the shot and back on after it; nothing is simulated meanwhile.
  std::vector<Engine::Renderable*> hidden;
  for (Engine::Renderable* r : scene.FindObjectsOfType<Engine::Renderable>()) {
    // Screen-space renderables are hidden even under the subject. Only those enabled now are
    // remembered, so one that was already off stays off afterwards.
    if (r->enabled() && (r->screenSpace() || !Under(r->object(), subject))) {
      r->SetEnabled(false);
      hidden.push_back(r);
    }
  }
  Engine::Transform& rig = camera->transform();
  const Engine::Vec3 position = rig.position();
  const float size = camera->orthographicSize;
  const Engine::Color background = camera->backgroundColor;
  rig.SetPosition({center.x, center.y, position.z});
  // The orthographic size is half the visible height: a cell of 3 world units needs 1.5.
  camera->orthographicSize = cellWorld_ * 0.5f;
  camera->backgroundColor = kBackdrop;
  renderer_->Render(scene);
  rig.SetPosition(position);
  camera->orthographicSize = size;
  camera->backgroundColor = background;
  for (Engine::Renderable* r : hidden) r->SetEnabled(true);

  // An index outside the sheet throws here, after the camera and the renderables have been
  // restored.
  std::vector<Engine::Color>& cell = cells_.at(static_cast<size_t>(index));
  cell.clear();
  for (int y = 0; y < cellPixels_; ++y) {
    for (int x = 0; x < cellPixels_; ++x) cell.push_back(renderer_->ReadPixel(x, y));
  }
}

int ContactSheet::Differing(int a, int b) const {
  const auto& ca = cells_.at(static_cast<size_t>(a));
  const auto& cb = cells_.at(static_cast<size_t>(b));
  // Happens when just one of the cells was shot: all its pixels count as differing, 25600 for a
  // cell of 160 by 160.
  if (ca.size() != cb.size()) return static_cast<int>(std::max(ca.size(), cb.size()));
  int n = 0;
  for (size_t i = 0; i < ca.size(); ++i) n += ca[i] == cb[i] ? 0 : 1;
  return n;
}

int ContactSheet::Drawn(int index) const {
  // A drawn pixel of exactly the backdrop's colour is not counted.
  return Count(index, [](Engine::Color c) { return c != kBackdrop; });
}

int ContactSheet::Count(int index, const std::function<bool(Engine::Color)>& match) const {
  int n = 0;
  for (const Engine::Color& c : cells_.at(static_cast<size_t>(index))) n += match(c) ? 1 : 0;
  return n;
}

bool ContactSheet::SaveIfAsked(const std::string& name) const {
  const char* dir = std::getenv("ORVANE_LOOK_DIR");
  if (!dir || !*dir) return true;
  std::filesystem::create_directories(dir);
  SDL_Surface* sheet =
      SDL_CreateRGBSurfaceWithFormat(0, columns_ * cellPixels_, rows_ * cellPixels_, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!sheet) return false;
  auto* pixels = static_cast<Uint8*>(sheet->pixels);
  for (size_t i = 0; i < cells_.size(); ++i) {
    const int x0 = static_cast<int>(i) % columns_ * cellPixels_;
    const int y0 = static_cast<int>(i) / columns_ * cellPixels_;
    const auto& cell = cells_[i];
    for (int y = 0; y < cellPixels_; ++y) {
      for (int x = 0; x < cellPixels_; ++x) {
        // Cells are kept bottom row first; the image's rows run from the top.
        const Engine::Color c =
            cell.empty() ? kBackdrop : cell[static_cast<size_t>((cellPixels_ - 1 - y) * cellPixels_ + x)];
        Uint8* p = pixels + (y0 + y) * sheet->pitch + (x0 + x) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
      }
    }
  }
  const bool saved = IMG_SavePNG(sheet, (std::filesystem::path(dir) / name).c_str()) == 0;
  SDL_FreeSurface(sheet);
  return saved;
}

}  // namespace Orvane::Testing
