#include "game/match/BlockLook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace Orvane {

namespace {
constexpr float kTopFace = 0.14f;   // the lit top face
constexpr float kShade = 0.22f;     // the dark band under a platform
constexpr float kEdgeGlow = 0.35f;  // how far the edge's light reaches above the top
constexpr float kEdgeLine = 0.05f;

Engine::Color Clear(Engine::Color c) { return {c.r, c.g, c.b, 0}; }
Engine::Color Alpha(Engine::Color c, int a) { return {c.r, c.g, c.b, static_cast<uint8_t>(a)}; }
}  // namespace

void BlockLook::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  const Engine::Vec2 center(transform().position());
  const Engine::Vec2 min = center - size * 0.5f;
  const Engine::Vec2 max = center + size * 0.5f;
  mesh_.Begin(projection);
  const float face = std::min(kTopFace, size.y * 0.3f);
  const float shade = std::min(kShade, size.y * 0.3f);
  mesh_.AddRect({min.x, min.y + shade}, {max.x, max.y - face}, style.fill, style.fill);
  mesh_.AddRect(min, {max.x, min.y + shade}, style.shade, style.fill);
  mesh_.AddRect({min.x, max.y - face}, max, style.top, style.top);
  AddDetails(min, max);
  // The edge: a bright line on the top with its light spilling upwards, and a faint rim down the sides.
  mesh_.AddRect({min.x, max.y - kEdgeLine}, max, style.edge, style.edge);
  mesh_.AddRect({min.x, max.y}, {max.x, max.y + kEdgeGlow}, Alpha(style.edge, 70), Clear(style.edge));
  const float rim = std::min(0.06f, size.x * 0.1f);
  mesh_.AddRect({min.x, min.y}, {min.x + rim, max.y}, Alpha(style.edge, 0), Alpha(style.edge, 90));
  mesh_.AddRect({max.x - rim, min.y}, {max.x, max.y}, Alpha(style.edge, 0), Alpha(style.edge, 90));
  mesh_.Draw(painter);
}

void BlockLook::AddDetails(Engine::Vec2 min, Engine::Vec2 max) const {
  const Engine::Color c = style.detailColor;
  const float width = max.x - min.x;
  const float height = max.y - min.y;
  switch (style.detail) {
    case BlockStyle::Detail::None:
      return;
    case BlockStyle::Detail::Rivets: {
      // A row of bolts under the top face, one a unit; tall blocks get a column down each side too.
      const int count = std::max(1, static_cast<int>(width));
      const float y = max.y - kTopFace - 0.16f;
      for (int i = 0; i < count; ++i) {
        const float x = min.x + (static_cast<float>(i) + 0.5f) * width / static_cast<float>(count);
        mesh_.AddRect({x - 0.05f, y - 0.05f}, {x + 0.05f, y + 0.05f}, c, c);
      }
      if (height > 2.0f) {
        for (float y2 = max.y - 1.0f; y2 > min.y + 0.5f; y2 -= 1.0f) {
          for (float x : {min.x + 0.25f, max.x - 0.25f}) {
            mesh_.AddRect({x - 0.05f, y2 - 0.05f}, {x + 0.05f, y2 + 0.05f}, c, c);
          }
        }
      }
      return;
    }
    case BlockStyle::Detail::Stripes: {
      // Slanted hazard stripes along the face, a unit apart.
      const float top = max.y - kTopFace - 0.04f;
      const float bottom = std::max(min.y + kShade, top - 0.3f);
      if (top - bottom < 0.05f) return;
      const float slant = top - bottom;
      for (float x = min.x + 0.2f; x + 0.35f + slant < max.x; x += 1.0f) {
        mesh_.AddQuad({{x, bottom}, {x + 0.35f, bottom}, {x + 0.35f + slant, top}, {x + slant, top}}, {c, c, c, c});
      }
      return;
    }
    case BlockStyle::Detail::Strata: {
      // Bands of rock along the face, thinner and fainter towards the bottom.
      for (float y = max.y - kTopFace - 0.3f, band = 0.12f; y - band > min.y + 0.1f; y -= 0.55f, band *= 0.8f) {
        mesh_.AddRect({min.x + 0.05f, y - band}, {max.x - 0.05f, y}, Alpha(c, c.a * 2 / 3), c);
      }
      return;
    }
    case BlockStyle::Detail::Windows: {
      // Lit windows in rows, on blocks tall enough to hold them.
      if (height < 1.2f) return;
      for (float y = max.y - 0.8f; y > min.y + 0.4f; y -= 0.9f) {
        for (float x = min.x + 0.35f; x + 0.3f < max.x - 0.2f; x += 0.8f) {
          mesh_.AddRect({x, y - 0.25f}, {x + 0.3f, y}, c, c);
        }
      }
      return;
    }
  }
}

}  // namespace Orvane
