#include "game/match/SceneryLayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Application.h"

namespace Orvane {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Scales the alpha alone. The factor is held to 0..1 so the rounded result still fits a byte:
// alpha 200 kept at 0.35 gives 70.
Engine::Color Faded(Engine::Color c, float keep) {
  c.a = static_cast<uint8_t>(std::lround(static_cast<float>(c.a) * std::clamp(keep, 0.0f, 1.0f)));
  return c;
}
}  // namespace

void SceneryLayer::AddPiece(std::span<const Engine::Vec2> points, Engine::Color color) {
  // Returning before anything is stored keeps the parallel arrays in step.
  if (points.size() < 3) return;
  Engine::Vec2 lo = points[0];
  Engine::Vec2 hi = points[0];
  for (Engine::Vec2 p : points) {
    points_.push_back(p);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  counts_.push_back(static_cast<uint16_t>(points.size()));
  colors_.push_back(color);
  // Piece i owns two entries, its low corner at 2 * i and its high corner at 2 * i + 1.
  boxes_.push_back(lo);
  boxes_.push_back(hi);
}

void SceneryLayer::AddQuad(Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c, Engine::Vec2 d, Engine::Color color) {
  const Engine::Vec2 corners[4] = {a, b, c, d};
  AddPiece(corners, color);
}

void SceneryLayer::AddRect(Engine::Vec2 min, Engine::Vec2 max, Engine::Color color) {
  AddQuad(min, {max.x, min.y}, max, {min.x, max.y}, color);
}

void SceneryLayer::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  const float ppu = projection.pixelsPerUnit();
  const Engine::Vec2 view = Engine::Vec2(
      projection.ScreenToWorldPoint(Engine::Vec3(projection.width() * 0.5f, projection.height() * 0.5f, 0)));
  const Engine::Vec2 half(projection.width() * 0.5f / ppu, projection.height() * 0.5f / ppu);
  const Engine::Vec2 offset = (view - anchor) * depth;
  const float time = static_cast<float>(app().time().time);
  const float shift = drift != 0.0f && wrap > 0.0f ? std::fmod(drift * time, wrap) : 0.0f;
  // Where a thing at layer x shows, wrapped into the layer's width around its anchor when it drifts.
  const auto place = [&](float x) {
    float moved = x + shift;
    if (wrap > 0.0f && moved > anchor.x + wrap * 0.5f) moved -= wrap;
    return moved - x;
  };
  const Engine::Vec2 viewMin = view - half;
  const Engine::Vec2 viewMax = view + half;

  mesh_.Begin(projection);
  size_t first = 0;
  for (size_t i = 0; i < counts_.size(); ++i) {
    const size_t n = counts_[i];
    const Engine::Vec2 move = offset + Engine::Vec2(place(boxes_[2 * i].x), 0.0f);
    const Engine::Vec2 lo = boxes_[2 * i] + move;
    const Engine::Vec2 hi = boxes_[2 * i + 1] + move;
    if (hi.x >= viewMin.x && lo.x <= viewMax.x && hi.y >= viewMin.y && lo.y <= viewMax.y) {
      scratch_.clear();
      for (size_t k = 0; k < n; ++k) scratch_.push_back(points_[first + k] + move);
      mesh_.AddConvex(scratch_, colors_[i]);
    }
    first += n;
  }
  for (const Glow& g : glows_) {
    const Engine::Vec2 at = g.at + offset + Engine::Vec2(place(g.at.x), 0.0f);
    if (at.x + g.radius < viewMin.x || at.x - g.radius > viewMax.x) continue;
    mesh_.AddDisc(at, g.radius, g.color, Faded(g.color, 0.0f));
    if (g.core > 0.0f) mesh_.AddDisc(at, g.core, g.coreColor, g.coreColor);
  }
  for (const Light& l : lights_) {
    const Engine::Vec2 at = l.at + offset + Engine::Vec2(place(l.at.x), 0.0f);
    if (at.x < viewMin.x - 1.0f || at.x > viewMax.x + 1.0f || at.y < viewMin.y - 1.0f || at.y > viewMax.y + 1.0f) {
      continue;
    }
    const float wave = 0.5f + 0.5f * std::sin(kTwoPi * (time / l.period + l.phase));
    const Engine::Color c = Faded(l.color, 1.0f - l.flicker * (1.0f - wave));
    if (l.glow > 0.0f) mesh_.AddDisc(at, l.glow, Faded(c, 0.35f), Faded(c, 0.0f));
    const Engine::Vec2 corners[4] = {at + Engine::Vec2(-l.size, -l.size), at + Engine::Vec2(l.size, -l.size),
                                     at + Engine::Vec2(l.size, l.size), at + Engine::Vec2(-l.size, l.size)};
    mesh_.AddConvex(corners, c);
  }
  mesh_.Draw(painter);
}

}  // namespace Orvane
