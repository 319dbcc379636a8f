#pragma once
// Fills shapes straight into 32-bit 0xAARRGGBB pixels, row by row, blended as SDL's "blend" mode does
// (colour = source * alpha + destination * (1 - alpha), alpha = source + destination * (1 - source)). The
// off-screen renderer draws its shapes with it: SDL's software triangles walk each triangle's bounding box
// through a scratch surface and cost many times more per pixel covered.
// A pixel is covered when its centre lies inside the shape; a centre exactly on a left or top edge is inside
// and on a right or bottom edge outside, so shapes that share an edge cover each pixel along it once.
// Works in output pixels, origin top-left, y down. Draws nothing for points that are not finite.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/Color.h"

namespace Engine {

class SpanRasterizer {
 public:
  /// Draws into `pixels`: `height` rows of `width` pixels, rows `pitch` bytes apart; the clip becomes the
  /// whole target. The pixels are not owned and must outlive the drawing.
  void SetTarget(void* pixels, int width, int height, int pitch);
  /// Limits drawing to a rectangle of the target (x, y from its top-left corner); nothing outside is touched.
  /// Fills the background first (see FillBackground).
  void SetClip(int x, int y, int w, int h);
  void ClearClip();

  /// The clip filled with an opaque `color` under whatever is drawn next, a row at a time as the first shape
  /// reaches the row, and not at all where an opaque rectangle covers the clip's whole width (a sky): a full
  /// screen of stores saved.
  void FillBackground(Color color);
  /// Fills the rows of the background that nothing has reached yet: before anything else draws into the target
  /// and before its pixels are read.
  void FinishBackground();

  /// The pixels with x in [x0, x1) and y in [y0, y1).
  void FillRect(int x0, int y0, int x1, int y1, Color color);
  /// A convex polygon of one colour, points in order either way round.
  void FillConvex(std::span<const Vec2> points, Color color);
  /// A triangle with a colour per corner, each pixel taking the mix at its centre.
  void FillTriangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc);

  /// The pixel at (x, y) of the target as it is now (the background finished); transparent black outside it.
  Color At(int x, int y) const;

 private:
  /// The polygon's covered columns per row into left_ and right_ (clipped); the rows are [first, last).
  bool Scan(std::span<const Vec2> points, int& first, int& last);
  /// `span(row, from, to)` for each row of the triangle, with its covered columns [from, to) (clipped, maybe empty).
  template <class Span>
  void ForEachTriangleRow(Vec2 a, Vec2 b, Vec2 c, Span&& span);
  /// Rows [first, last) are about to be drawn on: the background goes under them first.
  void Reach(int first, int last);
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(pixels_ + static_cast<ptrdiff_t>(y) * pitch_); }

  uint8_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  int clipLeft_ = 0;
  int clipTop_ = 0;
  int clipRight_ = 0;
  int clipBottom_ = 0;
  // Per row of the target, whether the background is still to be filled in it.
  std::vector<uint8_t> backgroundDue_;
  int rowsDue_ = 0;
  Color background_;
  int backgroundLeft_ = 0;
  int backgroundRight_ = 0;
  // Per row of the target, the first covered column and the one past the last; kept between draws.
  std::vector<int> left_;
  std::vector<int> right_;
  // Per row, the nearest crossings of the polygon's edges so far, while scanning.
  std::vector<float> minX_;
  std::vector<float> maxX_;
};

}  // namespace Engine
