#include "engine/render/SpanRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Engine {

namespace {
// Two pixels' channels, a 16-bit lane each (in memory order: blue, green, red, alpha), with room for the
// product of two bytes: SSE2 or NEON works on both pixels at once.
using Lanes = uint16_t __attribute__((vector_size(16)));
using PixelPair = uint8_t __attribute__((vector_size(8)));

uint32_t Pack(Color c) {
  return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

Lanes Load(const uint32_t* pixels) {
  PixelPair bytes;
  std::memcpy(&bytes, pixels, sizeof bytes);
  return __builtin_convertvector(bytes, Lanes);
}

void Store(Lanes lanes, uint32_t* pixels) {
  const PixelPair bytes = __builtin_convertvector(lanes, PixelPair);
  std::memcpy(pixels, &bytes, sizeof bytes);
}

// Each lane (a sum of two products of bytes, at most 255 * 255, plus 128) divided by 255: rounded to the nearest.
Lanes DivideBy255(Lanes sums) { return (sums + (sums >> 8)) >> 8; }

// Per lane: source * alpha + destination * (255 - alpha), over 255. The source's alpha byte is 255 (it
// stands for "covered"), so the result's alpha grows by the cover blending adds.
Lanes Mix(Lanes source, Lanes destination, Lanes alpha) {
  return DivideBy255(source * alpha + destination * (255 - alpha) + 128);
}

// The source colour (alpha 255) of two pixels.
Lanes SourceLanes(uint32_t blueGreenRed) {
  const uint32_t pair[2] = {blueGreenRed | 0xFF000000u, blueGreenRed | 0xFF000000u};
  return Load(pair);
}

Lanes AlphaLanes(uint32_t first, uint32_t second) {
  const auto a = static_cast<uint16_t>(first);
  const auto b = static_cast<uint16_t>(second);
  return Lanes{a, a, a, a, b, b, b, b};
}

// Blends `count` pixels two at a time, `lanes(i)` giving the source and alpha lanes of pixels i and i + 1
// (an odd last pixel goes through a pair of its own with a spare neighbour).
template <class PairAt>
void BlendPairs(uint32_t* pixel, int count, PairAt lanes) {
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    const auto [source, alpha] = lanes(i);
    Store(Mix(source, Load(pixel + i), alpha), pixel + i);
  }
  if (i < count) {
    uint32_t pair[2] = {pixel[i], 0};
    const auto [source, alpha] = lanes(i);
    Store(Mix(source, Load(pair), alpha), pair);
    pixel[i] = pair[0];
  }
}

struct LanePair {
  Lanes source;
  Lanes alpha;
};

void BlendSolid(uint32_t* pixel, int count, Color color) {
  if (color.a == 0) return;
  if (color.a == 255) {
    std::fill_n(pixel, count, Pack(color));
    return;
  }
  const LanePair lanes{SourceLanes(Pack(color)), AlphaLanes(color.a, color.a)};
  BlendPairs(pixel, count, [&](int) { return lanes; });
}

// A channel along a row in 16.16 fixed point: its value at the first pixel (rounding included) and its step.
struct Ramp {
  int32_t value;
  int32_t step;
  uint32_t At(int i) const { return static_cast<uint32_t>(value + step * i) >> 16; }
};

// From the channel's value at the centre of a row's first pixel and its change per pixel. A centre on the
// triangle's edge may sit a rounding past it, so the ends are kept within the channel's range (then the step
// is worked out again between them).
Ramp MakeRamp(float first, float step, int count) {
  const float last = first + step * static_cast<float>(count - 1);
  if (!(first >= 0.0f && first <= 255.0f && last >= 0.0f && last <= 255.0f)) {
    first = std::clamp(first, 0.0f, 255.0f);
    step = count > 1 ? (std::clamp(last, 0.0f, 255.0f) - first) / static_cast<float>(count - 1) : 0.0f;
  }
  return {static_cast<int32_t>((first + 0.5f) * 65536.0f), static_cast<int32_t>(step * 65536.0f)};
}

void BlendAlphaRamp(uint32_t* pixel, int count, uint32_t src, Ramp alpha) {
  const Lanes source = SourceLanes(src);
  BlendPairs(pixel, count, [&](int i) { return LanePair{source, AlphaLanes(alpha.At(i), alpha.At(i + 1))}; });
}

void BlendColorRamp(uint32_t* pixel, int count, Ramp red, Ramp green, Ramp blue, Ramp alpha) {
  BlendPairs(pixel, count, [&](int i) {
    const auto colour = [&](int at) { return red.At(at) << 16 | green.At(at) << 8 | blue.At(at) | 0xFF000000u; };
    const uint32_t pair[2] = {colour(i), colour(i + 1)};
    return LanePair{Load(pair), AlphaLanes(alpha.At(i), alpha.At(i + 1))};
  });
}

// The first whole pixel (row or column) whose centre is at or past `edge`, kept within [lo, hi].
int FirstCentreFrom(float edge, int lo, int hi) {
  return static_cast<int>(std::clamp(std::ceil(edge - 0.5f), static_cast<float>(lo), static_cast<float>(hi)));
}

// A polygon's edge walked from its upper end, whichever way round the polygon goes, so shapes that share
// the edge agree on every crossing to the bit.
struct Edge {
  Edge(Vec2 p, Vec2 q) : top(p.y <= q.y ? p : q), bottom(p.y <= q.y ? q : p) {
    slope = bottom.y > top.y ? (bottom.x - top.x) / (bottom.y - top.y) : 0.0f;
  }
  /// Where it crosses the centre line of `row`.
  float At(int row) const { return top.x + (static_cast<float>(row) + 0.5f - top.y) * slope; }
  Vec2 top;
  Vec2 bottom;
  float slope;
};

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A channel's change per pixel across x and y over the plane through the triangle's corners.
struct Gradient {
  float atA;
  float dx;
  float dy;
};

Gradient PlaneThrough(float atA, float atB, float atC, Vec2 ab, Vec2 ac, float area) {
  const float toB = atB - atA;
  const float toC = atC - atA;
  return {atA, (toB * ac.y - toC * ab.y) / area, (toC * ab.x - toB * ac.x) / area};
}
}  // namespace

void SpanRasterizer::SetTarget(void* pixels, int width, int height, int pitch) {
  pixels_ = static_cast<uint8_t*>(pixels);
  width_ = pixels ? std::max(0, width) : 0;
  height_ = pixels ? std::max(0, height) : 0;
  pitch_ = pitch;
  const auto rows = static_cast<size_t>(height_);
  backgroundDue_.assign(rows, 0);
  rowsDue_ = 0;
  left_.resize(rows);
  right_.resize(rows);
  minX_.resize(rows);
  maxX_.resize(rows);
  ClearClip();
}

void SpanRasterizer::SetClip(int x, int y, int w, int h) {
  FinishBackground();
  clipLeft_ = std::clamp(x, 0, width_);
  clipTop_ = std::clamp(y, 0, height_);
  clipRight_ = std::clamp(x + std::max(0, w), clipLeft_, width_);
  clipBottom_ = std::clamp(y + std::max(0, h), clipTop_, height_);
}

void SpanRasterizer::ClearClip() { SetClip(0, 0, width_, height_); }

void SpanRasterizer::FillBackground(Color color) {
  FinishBackground();
  background_ = Color{color.r, color.g, color.b, 255};
  backgroundLeft_ = clipLeft_;
  backgroundRight_ = clipRight_;
  if (clipLeft_ >= clipRight_) return;
  std::fill(backgroundDue_.begin() + clipTop_, backgroundDue_.begin() + clipBottom_, 1);
  rowsDue_ = clipBottom_ - clipTop_;
}

void SpanRasterizer::FinishBackground() { Reach(0, height_); }

void SpanRasterizer::Reach(int first, int last) {
  for (int row = first; rowsDue_ > 0 && row < last; ++row) {
    if (!backgroundDue_[row]) continue;
    backgroundDue_[row] = 0;
    --rowsDue_;
    BlendSolid(Row(row) + backgroundLeft_, backgroundRight_ - backgroundLeft_, background_);
  }
}

void SpanRasterizer::FillRect(int x0, int y0, int x1, int y1, Color color) {
  x0 = std::max(x0, clipLeft_);
  y0 = std::max(y0, clipTop_);
  x1 = std::min(x1, clipRight_);
  y1 = std::min(y1, clipBottom_);
  if (x0 >= x1 || y0 >= y1) return;
  if (color.a == 255 && x0 <= backgroundLeft_ && x1 >= backgroundRight_) {
    // Hides the background wholly in these rows: it need not be filled there.
    for (int y = y0; y < y1 && rowsDue_ > 0; ++y) {
      rowsDue_ -= backgroundDue_[y];
      backgroundDue_[y] = 0;
    }
  } else {
    Reach(y0, y1);
  }
  for (int y = y0; y < y1; ++y) BlendSolid(Row(y) + x0, x1 - x0, color);
}

bool SpanRasterizer::Scan(std::span<const Vec2> points, int& first, int& last) {
  if (points.size() < 3 || !pixels_) return false;
  float top = std::numeric_limits<float>::infinity();
  float bottom = -top;
  for (Vec2 p : points) {
    if (!Finite(p)) return false;
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  first = FirstCentreFrom(top, clipTop_, clipBottom_);
  last = FirstCentreFrom(bottom, clipTop_, clipBottom_);
  if (first >= last) return false;
  std::fill(minX_.begin() + first, minX_.begin() + last, std::numeric_limits<float>::infinity());
  std::fill(maxX_.begin() + first, maxX_.begin() + last, -std::numeric_limits<float>::infinity());
  for (size_t i = 0; i < points.size(); ++i) {
    const Edge edge(points[i], points[(i + 1) % points.size()]);
    const int end = FirstCentreFrom(edge.bottom.y, first, last);
    for (int row = FirstCentreFrom(edge.top.y, first, last); row < end; ++row) {
      const float x = edge.At(row);
      minX_[row] = std::min(minX_[row], x);
      maxX_[row] = std::max(maxX_[row], x);
    }
  }
  for (int row = first; row < last; ++row) {
    left_[row] = FirstCentreFrom(minX_[row], clipLeft_, clipRight_);
    right_[row] = FirstCentreFrom(maxX_[row], clipLeft_, clipRight_);
  }
  Reach(first, last);
  return true;
}

template <class Span>
void SpanRasterizer::ForEachTriangleRow(Vec2 a, Vec2 b, Vec2 c, Span&& span) {
  if (!pixels_ || !Finite(a) || !Finite(b) || !Finite(c)) return;
  // Top to bottom: the long edge from the highest corner to the lowest on one side, the two others on the other.
  if (b.y < a.y) std::swap(a, b);
  if (c.y < b.y) std::swap(b, c);
  if (b.y < a.y) std::swap(a, b);
  const int first = FirstCentreFrom(a.y, clipTop_, clipBottom_);
  const int last = FirstCentreFrom(c.y, clipTop_, clipBottom_);
  if (first >= last) return;
  Reach(first, last);
  const int middle = FirstCentreFrom(b.y, first, last);
  const Edge longEdge(a, c);
  const auto rows = [&](const Edge& shortEdge, int from, int to) {
    for (int row = from; row < to; ++row) {
      const float x0 = longEdge.At(row);
      const float x1 = shortEdge.At(row);
      span(row, FirstCentreFrom(std::min(x0, x1), clipLeft_, clipRight_),
           FirstCentreFrom(std::max(x0, x1), clipLeft_, clipRight_));
    }
  };
  rows(Edge(a, b), first, middle);
  rows(Edge(b, c), middle, last);
}

void SpanRasterizer::FillConvex(std::span<const Vec2> points, Color color) {
  int first = 0;
  int last = 0;
  if (color.a == 0 || !Scan(points, first, last)) return;
  for (int row = first; row < last; ++row) {
    if (left_[row] < right_[row]) BlendSolid(Row(row) + left_[row], right_[row] - left_[row], color);
  }
}

void SpanRasterizer::FillTriangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc) {
  if (ca == cb && cb == cc) {
    if (ca.a == 0) return;
    ForEachTriangleRow(a, b, c, [&](int row, int from, int to) {
      if (from < to) BlendSolid(Row(row) + from, to - from, ca);
    });
    return;
  }
  const Vec2 ab = b - a;
  const Vec2 ac = c - a;
  const float area = ab.x * ac.y - ac.x * ab.y;
  if (area == 0.0f) return;
  const auto plane = [&](uint8_t Color::*channel) {
    return PlaneThrough(ca.*channel, cb.*channel, cc.*channel, ab, ac, area);
  };
  // A channel along the row's covered pixels.
  const auto ramp = [&](const Gradient& g, int row, int from, int to) {
    const float atRow = g.atA + g.dy * (static_cast<float>(row) + 0.5f - a.y);
    return MakeRamp(atRow + g.dx * (static_cast<float>(from) + 0.5f - a.x), g.dx, to - from);
  };
  const Gradient alpha = plane(&Color::a);
  // A glow fades one colour to nothing: only its alpha changes across it.
  const bool oneHue = ca.r == cb.r && cb.r == cc.r && ca.g == cb.g && cb.g == cc.g && ca.b == cb.b && cb.b == cc.b;
  if (oneHue) {
    const uint32_t src = Pack(ca);
    ForEachTriangleRow(a, b, c, [&](int row, int from, int to) {
      if (from < to) BlendAlphaRamp(Row(row) + from, to - from, src, ramp(alpha, row, from, to));
    });
    return;
  }
  const Gradient red = plane(&Color::r);
  const Gradient green = plane(&Color::g);
  const Gradient blue = plane(&Color::b);
  ForEachTriangleRow(a, b, c, [&](int row, int from, int to) {
    if (from >= to) return;
    BlendColorRamp(Row(row) + from, to - from, ramp(red, row, from, to), ramp(green, row, from, to),
                   ramp(blue, row, from, to), ramp(alpha, row, from, to));
  });
}

Color SpanRasterizer::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint32_t value = Row(y)[x];
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value),
          static_cast<uint8_t>(value >> 24)};
}

}  // namespace Engine
