#include "game/combat/TouchButton.h"

#include <algorithm>

#include "game/combat/ScreenCircle.h"

namespace Orvane {

void TouchButton::OnPointerDown(const Engine::PointerEvent& event) {
  UIButton::OnPointerDown(event);
  if (onHold) onHold(true);
}

void TouchButton::OnPointerUp(const Engine::PointerEvent& event) {
  const bool wasPressed = pressed();
  UIButton::OnPointerUp(event);
  if (wasPressed && onHold) onHold(false);
}

// A button hidden while held gets no release from the event system: let go of the action here.
void TouchButton::OnDisable() {
  if (pressed()) OnPointerUp(Engine::PointerEvent{});
}

void TouchButton::Draw(Engine::Painter& painter, const Engine::Projection&) const {
  const Engine::ScreenRect rect = RectOn(painter.width(), painter.height());
  const float radius = std::min(rect.size.x, rect.size.y) * 0.5f;
  const Engine::Color fill = !interactable ? disabledColor : pressed() ? pressedColor : color;
  painter.FillConvex(ScreenCircle(rect.center(), radius), fill);
  // Shaded inside, the rim stands out over any background.
  painter.FillConvex(ScreenCircle(rect.center(), radius - 4.0f), Engine::Color{0, 0, 0, 50});
  if (label.empty()) return;
  Engine::TextDraw text;
  text.runs = Engine::TextMarkup::Parse(label, labelColor);
  text.anchor = rect.center();
  text.pixelSize = fontSize;
  text.bold = true;
  text.alpha = std::min(1.0f, fill.a / 255.0f + 0.5f);
  painter.DrawText(text);
}

}  // namespace Orvane
