#include "game/match/SkyBackdrop.h"

#include <algorithm>

namespace Orvane {

namespace {
constexpr int kStrips = 48;
}  // namespace

void SkyBackdrop::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  const float ppu = projection.pixelsPerUnit();
  const Engine::Vec2 view = Engine::Vec2(
      projection.ScreenToWorldPoint(Engine::Vec3(projection.width() * 0.5f, projection.height() * 0.5f, 0)));
  const Engine::Vec2 half(projection.width() * 0.5f / ppu + 1.0f, projection.height() * 0.5f / ppu + 1.0f);
  const float shiftY = (view.y - anchor.y) * depth;
  const float low = view.y - half.y;
  const float high = view.y + half.y;
  const float horizonAt = horizonY + shiftY;
  const float topAt = horizonAt + height;
  const float left = view.x - half.x;
  const float right = view.x + half.x;
  // Bands from the bottom of the view up: the horizon's colour, the blend, the top's colour.
  const auto mix = [&](float y) {
    const float t = std::clamp((y - horizonAt) / height, 0.0f, 1.0f);
    const auto channel = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * t + 0.5f); };
    return Engine::Color{channel(horizon.r, top.r), channel(horizon.g, top.g), channel(horizon.b, top.b), 255};
  };
  mesh_.Begin(projection);
  const float bottomBand = std::clamp(horizonAt, low, high);
  const float topBand = std::clamp(topAt, low, high);
  if (bottomBand > low) mesh_.AddRect({left, low}, {right, bottomBand}, horizon, horizon);
  // The blend in even strips of one colour each: the software renderer fills those many times faster than a
  // screen-sized gradient, and the steps stay below what the eye tells apart in these dark colours.
  for (int i = 0; i < kStrips && topBand > bottomBand; ++i) {
    const float y0 = bottomBand + (topBand - bottomBand) * static_cast<float>(i) / kStrips;
    const float y1 = bottomBand + (topBand - bottomBand) * static_cast<float>(i + 1) / kStrips;
    const Engine::Color c = mix(0.5f * (y0 + y1));
    mesh_.AddRect({left, y0}, {right, y1}, c, c);
  }
  if (high > topBand) mesh_.AddRect({left, topBand}, {right, high}, top, top);
  mesh_.Draw(painter);
}

}  // namespace Orvane
