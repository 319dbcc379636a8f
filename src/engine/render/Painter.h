#pragma once
// What renderable components draw with: primitives in screen pixels, origin bottom-left, y up.
#include <span>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/Color.h"
#include "engine/render/TextMarkup.h"

namespace Engine {

enum class TextAlignment { Left, Center, Right };

struct ImageDraw {
  std::string path;
  Vec2 center{0.0f};
  Vec2 size{0.0f};      ///< pixels, before rotation
  float degrees = 0.0f;  ///< counter-clockwise
  bool flipX = false;
  Color tint = Color::White();
  float fill = 1.0f;  ///< 0..1: the part shown, from the left
};

struct TextDraw {
  std::vector<TextRun> runs;  ///< '\n' in a run starts a new line
  Vec2 anchor{0.0f};          ///< the alignment point of the block, vertically at its middle
  float pixelSize = 16.0f;    ///< font size in pixels
  TextAlignment alignment = TextAlignment::Center;
  bool bold = false;
  float alpha = 1.0f;  ///< of the whole block; the alpha of each run's colour is not used
};

class Painter {
 public:
  virtual ~Painter() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  /// Fills a convex polygon (a triangle fan from the first point).
  virtual void FillConvex(std::span<const Vec2> points, Color color) = 0;
  /// Triangles over `points` (three indices each), each point with its own colour, blended across the
  /// triangle: soft glows and gradients, and many small shapes in one call.
  virtual void FillMesh(std::span<const Vec2> points, std::span<const Color> colors, std::span<const int> indices) = 0;
  /// A line strip `thickness` pixels wide; `closed` joins the last point back to the first.
  virtual void StrokePolyline(std::span<const Vec2> points, bool closed, float thickness, Color color) = 0;
  /// An image file, loaded once and cached; a file that cannot be read is logged once and drawn as nothing.
  virtual void DrawImage(const ImageDraw& image) = 0;
  /// Coloured runs of text in DejaVu Sans; unchanged text is not rasterised again.
  virtual void DrawText(const TextDraw& text) = 0;
  /// Size in pixels of the text block that DrawText would draw.
  virtual Vec2 MeasureText(const std::vector<TextRun>& runs, float pixelSize, bool bold) = 0;
};

}  // namespace Engine
