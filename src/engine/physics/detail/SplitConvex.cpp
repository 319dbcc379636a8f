/*
 * Turns a closed outline of either winding into counter-clockwise convex pieces. The outline is
 * simplified, rejected when its area is negligible, turned counter-clockwise, and then returned
 * whole or clipped ear by ear into triangles. The reversal must come before the convexity and ear
 * tests, because they read a positive cross product as a left turn.
 */
#include "engine/physics/detail/SplitConvex.h"

#include <algorithm>

namespace Engine::detail {

namespace {

// Closer corners, and turns flatter than this, are merged; matches the weld distance of the physics engine.
constexpr float kWeld = 0.005f;

// Positive when b lies to the left of the line from o to a; the size is twice the triangle's area.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float TwiceArea(const std::vector<Vec2>& ring) {
  float area = 0.0f;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i];
    const Vec2 b = ring[(i + 1) % ring.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

// Drops repeated and collinear corners until none is left.
void Simplify(std::vector<Vec2>& ring) {
  bool changed = true;
  while (changed && ring.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < ring.size() && ring.size() >= 3; ++i) {
      const Vec2 prev = ring[(i + ring.size() - 1) % ring.size()];
      const Vec2 next = ring[(i + 1) % ring.size()];
      const float span = glm::length(next - prev);
      // Cross equals span times the corner's distance from the line prev-next, so this compares
      // that distance with kWeld without dividing by a span that may be zero. After an erase the
      // loop steps past the corner that moved into place i, which the next outer pass examines.
      if (glm::length(ring[i] - prev) < kWeld || std::abs(Cross(prev, ring[i], next)) <= kWeld * span) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
      }
    }
  }
}

bool IsConvex(const std::vector<Vec2>& ring) {
  for (size_t i = 0; i < ring.size(); ++i) {
    if (Cross(ring[i], ring[(i + 1) % ring.size()], ring[(i + 2) % ring.size()]) < 0.0f) return false;
  }
  return true;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

}  // namespace

std::vector<std::vector<Vec2>> SplitConvex(std::span<const Vec2> outline, size_t maxVertices) {
  std::vector<Vec2> ring(outline.begin(), outline.end());
  Simplify(ring);
  if (ring.size() < 3 || std::abs(TwiceArea(ring)) <= kWeld * kWeld) return {};
  if (TwiceArea(ring) < 0.0f) std::reverse(ring.begin(), ring.end());
  if (IsConvex(ring) && ring.size() <= maxVertices) return {ring};

  std::vector<std::vector<Vec2>> pieces;
  // Each pass clips one ear, so a simple outline needs at most size - 2 passes; a self-crossing one stops early.
  for (size_t guard = ring.size(); ring.size() > 3 && guard > 0; --guard) {
    bool clipped = false;
    for (size_t i = 0; i < ring.size() && !clipped; ++i) {
      const Vec2 a = ring[(i + ring.size() - 1) % ring.size()];
      const Vec2 b = ring[i];
      const Vec2 c = ring[(i + 1) % ring.size()];
      if (Cross(a, b, c) <= 0.0f) continue;
      bool empty = true;
      for (const Vec2& p : ring) {
        // Corners are compared by value, so another corner at the same position does not block the
        // ear.
        if (p != a && p != b && p != c && InTriangle(p, a, b, c)) empty = false;
      }
      if (!empty) continue;
      // A sliver gives no piece, but its corner still goes, so the loop advances.
      if (Cross(a, b, c) > kWeld * kWeld) pieces.push_back({a, b, c});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) break;
  }
  if (ring.size() == 3 && TwiceArea(ring) > kWeld * kWeld) pieces.push_back(ring);
  return pieces;
}

}  // namespace Engine::detail
