/*
 * Draws a button as a filled rectangle with a centred label, and answers a click with its sound
 * and then its listeners.
 */
#include "engine/render/ui/UIButton.h"

#include "engine/core/Application.h"

namespace Engine {

void UIButton::OnPointerClick(const PointerEvent&) {
  if (!interactable) return;
  // Without an effect player or a sound name the click is silent, but the listeners still run.
  if (EffectPlayer* player = app().effectPlayer(); player && !clickSound.empty()) {
    player->PlayEffect(clickSound, 1.0f, 1.0f, std::nullopt);
  }
  // A listener may add listeners; call only those present at the click.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) listener();
}

void UIButton::Draw(Painter& painter, const Projection&) const {
  const ScreenRect rect = RectOn(painter.width(), painter.height());
  const Vec2 lo = rect.min;
  const Vec2 hi = rect.min + rect.size;
  const Vec2 corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  // Disabled wins over pressed, so a button switched off while held shows disabledColor.
  const Color fill = !interactable ? disabledColor : pressed_ ? pressedColor : color;
  painter.FillConvex(corners, fill);
  if (label.empty()) return;
  TextDraw& text = labelDraw_.For(label, labelColor);
  text.anchor = rect.center();
  text.pixelSize = fontSize;
  // The label takes the fill's alpha, so both fade together.
  text.alpha = fill.a / 255.0f;
  painter.DrawText(text);
}

}  // namespace Engine
