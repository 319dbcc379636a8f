#include "game/match/ZoneCircleRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/Application.h"
#include "engine/core/Transform.h"

namespace Orvane {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
}

// The absolute value keeps the radius positive for a mirrored object.
float ZoneCircleRenderer::radius() const { return 0.5f * std::fabs(transform().lossyScale().x); }

void ZoneCircleRenderer::Update() {
  const double cycles = app().time().time / static_cast<double>(std::max(pulsePeriod, 0.01f));
  const float wave = 0.5f - 0.5f * std::cos(kTwoPi * static_cast<float>(cycles - std::floor(cycles)));  // 0..1..0
  level_ = 1.0f - std::clamp(pulse, 0.0f, 1.0f) * wave;
}

bool ZoneCircleRenderer::Shown(const Engine::Painter& painter, std::span<const Engine::Vec2> quad) {
  Engine::Vec2 low = quad[0];
  Engine::Vec2 high = quad[0];
  for (const Engine::Vec2 p : quad) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  return high.x >= 0.0f && high.y >= 0.0f && low.x <= static_cast<float>(painter.width()) &&
         low.y <= static_cast<float>(painter.height());
}

void ZoneCircleRenderer::AddBand(const Engine::Painter& painter, Engine::Vec2 center, float from, float to,
                                 Engine::Color atFrom, Engine::Color atTo) const {
  if (!(to > from) || (atFrom.a == 0 && atTo.a == 0)) return;
  const size_t segments = ring_.size();
  for (size_t i = 0; i < segments; ++i) {
    const Engine::Vec2 a = ring_[i];
    const Engine::Vec2 b = ring_[(i + 1) % segments];
    const std::array<Engine::Vec2, 4> quad{center + a * from, center + a * to, center + b * to, center + b * from};
    if (!Shown(painter, quad)) continue;
    const int first = static_cast<int>(bandPoints_.size());
    bandPoints_.insert(bandPoints_.end(), quad.begin(), quad.end());
    bandColors_.insert(bandColors_.end(), {atFrom, atTo, atTo, atFrom});
    bandIndices_.insert(bandIndices_.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
}

void ZoneCircleRenderer::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  const Engine::Vec2 center = projection.WorldToScreen(Engine::Vec2(transform().position()));
  const float ppu = projection.pixelsPerUnit();
  const float r = radius() * ppu;
  // The farthest screen corner: beyond it nothing outside the circle shows.
  float reach = 0.0f;
  for (const Engine::Vec2 corner : {Engine::Vec2(0, 0), Engine::Vec2(painter.width(), 0),
                                    Engine::Vec2(0, painter.height()),
                                    Engine::Vec2(painter.width(), painter.height())}) {
    reach = std::max(reach, glm::length(corner - center));
  }
  const int segments = std::clamp(static_cast<int>(r / 4.0f), 32, 256);
  ring_.resize(static_cast<size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    ring_[static_cast<size_t>(i)] = {std::cos(a), std::sin(a)};
  }
  bandPoints_.clear();
  bandColors_.clear();
  bandIndices_.clear();
  if (outside.a > 0 && r < reach) {
    const Engine::Color tint = outside.WithAlphaScaled(level_);
    const float bandOut = edge.a > 0 ? std::max(0.0f, band * ppu) : 0.0f;
    const float from = r + bandOut;
    const float far = reach + 1.0f;
    for (int i = 0; i < segments && from < far; ++i) {
      const Engine::Vec2 a = ring_[static_cast<size_t>(i)];
      const Engine::Vec2 b = ring_[static_cast<size_t>((i + 1) % segments)];
      const std::array<Engine::Vec2, 4> wedge{center + a * from, center + a * far, center + b * far, center + b * from};
      if (Shown(painter, wedge)) painter.FillConvex(wedge, tint);
    }
    AddBand(painter, center, r, std::min(from, far), edge.WithAlphaScaled(level_), tint);
  }
  if (r <= 0.0f) return;
  if (inner.a > 0) {
    AddBand(painter, center, std::max(0.0f, r - innerBand * ppu), r, {inner.r, inner.g, inner.b, 0}, inner);
  }
  if (!bandIndices_.empty()) painter.FillMesh(bandPoints_, bandColors_, bandIndices_);
  for (Engine::Vec2& p : ring_) p = center + p * r;
  painter.StrokePolyline(ring_, true, std::max(1.0f, ringWidth * ppu), color);
}

}  // namespace Orvane
