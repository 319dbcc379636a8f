/*
 * Hands the widget's text and style to the painter as one draw, anchored at the rectangle's
 * vertical middle.
 */
#include "engine/render/ui/UIText.h"

namespace Engine {

void UIText::Draw(Painter& painter, const Projection&) const {
  if (text.empty()) return;
  const ScreenRect rect = RectOn(painter.width(), painter.height());
  TextDraw& draw = draw_.For(text, color);
  draw.pixelSize = fontSize;
  draw.alignment = alignment;
  draw.bold = bold;
  draw.alpha = color.a / 255.0f;
  // The anchor sits on the edge the text is aligned to, or on the centre.
  const float x = alignment == TextAlignment::Left    ? rect.min.x
                  : alignment == TextAlignment::Right ? rect.min.x + rect.size.x
                                                      : rect.center().x;
  draw.anchor = Vec2(x, rect.center().y);
  painter.DrawText(draw);
}

}  // namespace Engine
