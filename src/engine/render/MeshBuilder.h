#pragma once
// Collects coloured triangles in world units and hands them to a Painter in few calls: gradients, soft glows
// (a colour fading to nothing at the rim) and many small shapes at the cost of one draw. Axis-aligned
// rectangles of one colour go to the painter as rectangles in their place in the order: filled faster than
// triangles, snapped to whole pixels, and a line thinner than a pixel still shows as one. Its buffers are kept
// between frames, so building a frame's mesh allocates nothing once warmed up.
#include <span>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/Color.h"
#include "engine/render/Painter.h"
#include "engine/render/Projection.h"

namespace Engine {

class MeshBuilder {
 public:
  /// Starts a new mesh drawn through `projection`.
  void Begin(const Projection& projection);
  /// Draws what was added (nothing when empty).
  void Draw(Painter& painter) const;
  bool empty() const;

  /// A convex polygon of one colour (world points, in order); an axis-aligned rectangle is drawn as one.
  void AddConvex(std::span<const Vec2> points, Color color);
  /// A quad with a colour per corner, in order around it.
  void AddQuad(const Vec2 (&corners)[4], const Color (&colors)[4]);
  /// A rectangle whose colour runs from `bottom` to `top` (one colour: drawn as a rectangle).
  void AddRect(Vec2 min, Vec2 max, Color bottom, Color top);
  /// A disc coloured `inner` at the centre and `outer` at its rim (`outer` transparent: a soft glow).
  void AddDisc(Vec2 center, float radius, Color inner, Color outer);
  /// A ring between two radii, `inner` colour at `innerRadius` and `outer` at `outerRadius`.
  void AddRing(Vec2 center, float innerRadius, float outerRadius, Color inner, Color outer);
  /// A band of `width` along a polyline, `color` at its spine fading to `edge` at both sides.
  void AddSoftLine(std::span<const Vec2> points, float width, Color color, Color edge);
  /// Segments for a circle of `radius` world units: enough that an edge stays a few pixels long.
  int CircleSegments(float radius) const;

  float pixelsPerUnit() const { return projection_.pixelsPerUnit(); }

 private:
  /// Adds a point of the current run of triangles; the index is within the run.
  int AddPoint(Vec2 world, Color color);
  /// The index the next point will get.
  int NextPoint() const;
  /// A solid rectangle (four world corners) after what was added so far; the triangles after it start a new run.
  void AddSolid(std::span<const Vec2> corners, Color color);

  struct Solid {
    size_t points = 0;   ///< points and indices added before it
    size_t indices = 0;
    Vec2 corners[4];
    Color color;
  };

  Projection projection_{Vec2(0.0f), 1.0f, 1, 1};
  std::vector<Vec2> points_;
  std::vector<Color> colors_;
  std::vector<int> indices_;
  std::vector<Solid> solids_;
  size_t runFirst_ = 0;
};

}  // namespace Engine
