#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

bool AxisAligned(std::span<const Vec2> p) {
  if (p.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (p[i].x != p[(i + 1) % 4].x && p[i].y != p[(i + 1) % 4].y) return false;
  }
  return true;
}
}  // namespace

void MeshBuilder::Begin(const Projection& projection) {
  projection_ = projection;
  // Clearing keeps the vectors' capacity, so a builder reused each frame seldom has to allocate.
  points_.clear();
  colors_.clear();
  indices_.clear();
  solids_.clear();
  runFirst_ = 0;
}

void MeshBuilder::Draw(Painter& painter) const {
  const std::span<const Vec2> points(points_);
  const std::span<const Color> colors(colors_);
  const std::span<const int> indices(indices_);
  size_t point = 0;
  size_t index = 0;
  // Each run of triangles up to a solid rectangle, then the rectangle, so the order of adding is the order drawn.
  const auto drawRun = [&](size_t pointEnd, size_t indexEnd) {
    // Two solids in a row leave an empty run between them, which is skipped.
    if (indexEnd > index) {
      painter.FillMesh(points.subspan(point, pointEnd - point), colors.subspan(point, pointEnd - point),
                       indices.subspan(index, indexEnd - index));
    }
    point = pointEnd;
    index = indexEnd;
  };
  for (const Solid& solid : solids_) {
    drawRun(solid.points, solid.indices);
    painter.FillConvex(solid.corners, solid.color);
  }
  // Draws the triangles added after the last solid, or all of them when there is none.
  drawRun(points_.size(), indices_.size());
}

bool MeshBuilder::empty() const { return indices_.empty() && solids_.empty(); }

int MeshBuilder::AddPoint(Vec2 world, Color color) {
  points_.push_back(projection_.WorldToScreen(world));
  colors_.push_back(color);
  // If ten points precede the last solid, the next point is stored at position 10 but gets index
  // 0.
  return static_cast<int>(points_.size() - 1 - runFirst_);
}

int MeshBuilder::NextPoint() const { return static_cast<int>(points_.size() - runFirst_); }

void MeshBuilder::AddSolid(std::span<const Vec2> corners, Color color) {
  Solid& solid = solids_.emplace_back();
  solid.points = points_.size();
  solid.indices = indices_.size();
  for (size_t i = 0; i < 4; ++i) solid.corners[i] = projection_.WorldToScreen(corners[i]);
  solid.color = color;
  // Points added from here on belong to a new run, so an index taken before this call must not be
  // used after it.
  runFirst_ = points_.size();
}

int MeshBuilder::CircleSegments(float radius) const {
  // 0.8 segments per pixel of radius: 50 pixels give 40 segments, while small circles stop at 12
  // and large ones at 64.
  return std::clamp(static_cast<int>(radius * projection_.pixelsPerUnit() * 0.8f), 12, 64);
}

void MeshBuilder::AddConvex(std::span<const Vec2> points, Color color) {
  if (points.size() < 3) return;
  if (AxisAligned(points)) {
    AddSolid(points, color);
    return;
  }
  const int first = AddPoint(points[0], color);
  for (size_t i = 1; i < points.size(); ++i) AddPoint(points[i], color);
  for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
    indices_.insert(indices_.end(), {first, first + i, first + i + 1});
  }
}

void MeshBuilder::AddQuad(const Vec2 (&corners)[4], const Color (&colors)[4]) {
  const int first = AddPoint(corners[0], colors[0]);
  for (int i = 1; i < 4; ++i) AddPoint(corners[i], colors[i]);
  // The corners must run around the quad, as it is cut along the diagonal from corner 0 to corner
  // 2.
  indices_.insert(indices_.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void MeshBuilder::AddRect(Vec2 min, Vec2 max, Color bottom, Color top) {
  if (bottom == top) {
    const Vec2 corners[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    AddSolid(corners, bottom);
    return;
  }
  AddQuad({{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}}, {bottom, bottom, top, top});
}

void MeshBuilder::AddDisc(Vec2 center, float radius, Color inner, Color outer) {
  if (!(radius > 0.0f)) return;
  // A soft light has no edge to show its sides: with five eighths of them its fade stays within two levels
  // (of 255) of the rounder one, and the software renderer's cost is mostly in the triangles' rows.
  const int segments = outer.a == 0 ? std::clamp(CircleSegments(radius) * 5 / 8, 12, 64) : CircleSegments(radius);
  const int hub = AddPoint(center, inner);
  for (int i = 0; i < segments; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    AddPoint(center + radius * Vec2(std::cos(a), std::sin(a)), outer);
  }
  for (int i = 0; i < segments; ++i) {
    indices_.insert(indices_.end(), {hub, hub + 1 + i, hub + 1 + (i + 1) % segments});
  }
}

void MeshBuilder::AddRing(Vec2 center, float innerRadius, float outerRadius, Color inner, Color outer) {
  if (!(outerRadius > innerRadius) || innerRadius < 0.0f) return;
  // The outer rim sets the count, being the longer one, and both rims share it so that their
  // points pair up.
  const int segments = CircleSegments(outerRadius);
  const int first = NextPoint();
  for (int i = 0; i < segments; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vec2 dir(std::cos(a), std::sin(a));
    AddPoint(center + innerRadius * dir, inner);
    AddPoint(center + outerRadius * dir, outer);
  }
  for (int i = 0; i < segments; ++i) {
    // Inner points sit at even offsets from first and outer points at odd ones. The first segment
    // gives (0,1,3) and (0,3,2), and the modulo joins the last pair to the first.
    const int a = first + 2 * i;
    const int b = first + 2 * ((i + 1) % segments);
    indices_.insert(indices_.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
}

void MeshBuilder::AddSoftLine(std::span<const Vec2> points, float width, Color color, Color edge) {
  if (points.size() < 2 || !(width > 0.0f)) return;
  const float half = width * 0.5f;
  const int first = NextPoint();
  for (size_t i = 0; i < points.size(); ++i) {
    // The side direction at each point averages the neighbouring segments, so the band bends without gaps.
    const Vec2 before = points[i > 0 ? i - 1 : i];
    const Vec2 after = points[i + 1 < points.size() ? i + 1 : i];
    // At either end one neighbour is the point itself, so the direction is that of the single
    // adjoining segment.
    const Vec2 along = Mathf::Normalize(after - before);
    const Vec2 side(-along.y * half, along.x * half);
    // Each point becomes three in the order edge, centre, edge, which the index steps of 3 below
    // rely on; the colour fades from the centre line to both sides.
    AddPoint(points[i] + side, edge);
    AddPoint(points[i], color);
    AddPoint(points[i] - side, edge);
  }
  for (int i = 0; i + 1 < static_cast<int>(points.size()); ++i) {
    const int a = first + 3 * i;
    const int b = a + 3;
    // Four triangles per segment, two on each side of the centre line. For the first segment they
    // are (0,1,4), (0,4,3), (1,2,5) and (1,5,4).
    indices_.insert(indices_.end(), {a, a + 1, b + 1, a, b + 1, b, a + 1, a + 2, b + 2, a + 1, b + 2, b + 1});
  }
}

}  // namespace Engine
