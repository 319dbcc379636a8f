/*
 * Places marked-up text at the object's position, sized in screen pixels, and passes it to the
 * painter.
 */
#include "engine/render/TextRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace Engine {

void TextRenderer::Draw(Painter& painter, const Projection& projection) const {
  if (text.empty()) return;
  TextDraw& draw = draw_.For(text, color);
  draw.anchor = projection.WorldToScreen(Vec2(transform().position()));
  draw.pixelSize = fontSize * std::abs(transform().lossyScale().y) * projection.pixelsPerUnit();
  draw.alignment = alignment;
  draw.bold = bold;
  // Alpha travels apart from the runs, as a fraction: 51 becomes 0.2.
  draw.alpha = color.a / 255.0f;
  painter.DrawText(draw);
}

}  // namespace Engine
