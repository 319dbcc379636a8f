/*
 * Draws the widget's rectangle as a tinted image when a sprite is named, else as a solid quad cut
 * off at the fill fraction.
 */
#include "engine/render/ui/UIImage.h"

namespace Engine {

void UIImage::Draw(Painter& painter, const Projection&) const {
  const float fill = Mathf::Clamp01(fillAmount);
  if (fill <= 0.0f) return;
  const ScreenRect rect = RectOn(painter.width(), painter.height());
  if (!sprite.empty()) {
    ImageDraw& image = image_;
    image.path = sprite;
    image.center = rect.center();
    image.size = rect.size;
    image.tint = color;
    image.fill = fill;
    painter.DrawImage(image);
    return;
  }
  const Vec2 lo = rect.min;
  // With a width of 200 and a fill of 0.25, the right edge lands 50 pixels from the left.
  const Vec2 hi(rect.min.x + rect.size.x * fill, rect.min.y + rect.size.y);
  const Vec2 corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  painter.FillConvex(corners, color);
}

}  // namespace Engine
