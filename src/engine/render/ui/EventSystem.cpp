#include "engine/render/ui/EventSystem.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/ui/UIWidget.h"

namespace Engine {

UIWidget* EventSystem::WidgetAt(const Scene& scene, Vec2 point, int screenWidth, int screenHeight) {
  UIWidget* top = nullptr;
  for (UIWidget* widget : scene.FindObjectsOfType<UIWidget>()) {
    if (!widget->enabled() || !widget->raycastTarget) continue;
    if (!widget->RectOn(screenWidth, screenHeight).Contains(point)) continue;
    if (!top || widget->sortingOrder >= top->sortingOrder) top = widget;
  }
  return top;
}

UIWidget* EventSystem::PressedWidget() const {
  // The pressed widget's object may have been destroyed since the press.
  const auto object = pressedObject_.lock();
  if (!object || !object->alive() || !pressed_->alive()) return nullptr;
  return pressed_;
}

void EventSystem::Update() {
  const Input& input = app().input();
  const Renderer& renderer = app().renderer();
  const Vec2 pointer = input.pointerPosition();
  PointerEvent event{pointer, pointer - lastPointer_};
  lastPointer_ = pointer;

  if (input.pointerWentDown()) {
    pressed_ = WidgetAt(scene(), pointer, renderer.width(), renderer.height());
    pressedObject_ = pressed_ ? pressed_->object().weak_from_this() : std::weak_ptr<Object>{};
    event.delta = Vec2(0.0f);
    if (pressed_) pressed_->OnPointerDown(event);
    return;
  }
  UIWidget* widget = PressedWidget();
  if (!widget) return;
  if (input.pointerHeld()) {
    if (event.delta != Vec2(0.0f)) widget->OnDrag(event);
    return;
  }
  pressed_ = nullptr;
  pressedObject_.reset();
  widget->OnPointerUp(event);
  if (WidgetAt(scene(), pointer, renderer.width(), renderer.height()) == widget) widget->OnPointerClick(event);
}

}  // namespace Engine
