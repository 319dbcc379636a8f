/*
 * Draws a pickup's glyph from flat convex shapes laid out in the object's local units. Draw picks
 * the shapes by `icon`, Box turns a centre and size into corners, and Fill takes the points to the
 * screen and paints them. Later shapes cover earlier ones, so the dark details come last.
 */
#include "game/match/PowerUpIcon.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/Transform.h"

namespace Orvane {

namespace {

constexpr Engine::Color kDark{28, 32, 48, 255};

}  // namespace

// Points go from local to world to screen, so the glyph follows the object's position, rotation
// and scale. The outline must be convex and its points in order around the edge.
void PowerUpIcon::Fill(Engine::Painter& painter, const Engine::Projection& projection,
                       std::span<const Engine::Vec2> local, Engine::Color fill) const {
  std::vector<Engine::Vec2> screen;
  screen.reserve(local.size());
  for (const Engine::Vec2 p : local) {
    screen.push_back(projection.WorldToScreen(Engine::Vec2(transform().TransformPoint({p, 0.0f}))));
  }
  painter.FillConvex(screen, fill);
}

void PowerUpIcon::Box(Engine::Painter& painter, const Engine::Projection& projection, Engine::Vec2 centre,
                      Engine::Vec2 size, Engine::Color fill) const {
  const Engine::Vec2 h = size * 0.5f;
  const std::array<Engine::Vec2, 4> corners{centre + Engine::Vec2(-h.x, -h.y), centre + Engine::Vec2(h.x, -h.y),
                                            centre + Engine::Vec2(h.x, h.y), centre + Engine::Vec2(-h.x, h.y)};
  Fill(painter, projection, corners, fill);
}

void PowerUpIcon::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  if (icon == "grenade") {
    std::vector<Engine::Vec2> body;
    for (int i = 0; i < 20; ++i) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 20.0f;
      // An ellipse centred slightly low: it reaches from -0.33 to 0.21, which leaves room for the
      // parts on top.
      body.push_back({0.24f * std::cos(a), -0.06f + 0.27f * std::sin(a)});
    }
    Fill(painter, projection, body, color);
    Box(painter, projection, {0.0f, 0.24f}, {0.16f, 0.1f}, color);
    Box(painter, projection, {0.13f, 0.22f}, {0.16f, 0.05f}, color);
    Box(painter, projection, {0.0f, -0.06f}, {0.36f, 0.05f}, kDark);
  } else if (icon == "ammo") {
    // Three rounds 0.18 apart and 0.12 wide leave gaps of 0.06. Each case ends at -0.08 + 0.17 =
    // 0.09, where its tip begins.
    for (const float x : {-0.18f, 0.0f, 0.18f}) {
      Box(painter, projection, {x, -0.08f}, {0.12f, 0.34f}, color);
      const std::array<Engine::Vec2, 3> tip{Engine::Vec2(x - 0.06f, 0.09f), Engine::Vec2(x + 0.06f, 0.09f),
                                            Engine::Vec2(x, 0.24f)};
      Fill(painter, projection, tip, color);
      Box(painter, projection, {x, -0.2f}, {0.12f, 0.04f}, kDark);
    }
  } else {
    // Any other name, "healthKit" included, ends up here: a box with a dark cross made of two
    // bars.
    Box(painter, projection, {0.0f, 0.0f}, {0.62f, 0.5f}, color);
    Box(painter, projection, {0.0f, 0.0f}, {0.36f, 0.1f}, kDark);
    Box(painter, projection, {0.0f, 0.0f}, {0.1f, 0.36f}, kDark);
  }
}

}  // namespace Orvane
