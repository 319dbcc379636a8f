/*
 * Places a widget on a given screen: 800 pixels wide, the defaults give min.x = 400 + 0 - 80 =
 * 320.
 */
#include "engine/render/ui/UIWidget.h"

namespace Engine {

ScreenRect UIWidget::RectOn(int screenWidth, int screenHeight) const {
  const Vec2 screen(static_cast<float>(screenWidth), static_cast<float>(screenHeight));
  return {anchor * screen + position - pivot * size, size};
}

}  // namespace Engine
