/*
 * Routes each pointer of the frame to a widget. Began finds the widget under the pointer and
 * records it in presses_ by finger id; later phases look the press up there, so a drag stays with
 * its widget even after leaving its rectangle. The entry ends with the release or when the widget
 * is found to be gone.
 */
#include "engine/render/ui/EventSystem.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/input/Touch.h"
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

UIWidget* EventSystem::Alive(const Press& press) {
  // The pressed widget's object may have been destroyed since the press.
  const auto object = press.object.lock();
  // The raw widget pointer is read only after the lock has shown that its object still exists.
  if (!object || !object->alive() || !press.widget->alive()) return nullptr;
  return press.widget;
}

void EventSystem::Deliver(const Touch& pointer) {
  const Renderer& renderer = app().renderer();
  PointerEvent event{pointer.position, pointer.deltaPosition, pointer.fingerId};
  if (pointer.phase == TouchPhase::Began) {
    UIWidget* widget = WidgetAt(scene(), pointer.position, renderer.width(), renderer.height());
    if (!widget) return;
    presses_[pointer.fingerId] = Press{widget->object().weak_from_this(), widget};
    widget->OnPointerDown(event);
    return;
  }
  const auto it = presses_.find(pointer.fingerId);
  // A pointer that went down over no widget is ignored until it begins again.
  if (it == presses_.end()) return;
  UIWidget* widget = Alive(it->second);
  if (!widget) {
    presses_.erase(it);
    return;
  }
  if (pointer.phase != TouchPhase::Ended) {
    if (pointer.deltaPosition != Vec2(0.0f)) widget->OnDrag(event);
    return;
  }
  presses_.erase(it);
  widget->OnPointerUp(event);
  // The hit test runs after OnPointerUp, so a widget disabled or covered by that call gets no
  // click.
  if (WidgetAt(scene(), pointer.position, renderer.width(), renderer.height()) == widget) {
    widget->OnPointerClick(event);
  }
}

void EventSystem::Update() {
  for (const Touch& pointer : app().input().pointers()) Deliver(pointer);
}

}  // namespace Engine
