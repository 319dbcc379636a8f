#pragma once
// A screen-space widget: a rectangle in pixels placed relative to an anchor on the screen, and the pointer events
// the event system delivers to the widget under the pointer.
#include "engine/render/Renderable.h"

namespace Engine {

struct PointerEvent {
  Vec2 position{0.0f};  ///< screen pixels, origin bottom-left
  Vec2 delta{0.0f};     ///< movement since the last event of this press
  /// Which pointer: a finger's id, or `Touch::kMouseFingerId` for the mouse.
  int pointerId = -1;
};

struct ScreenRect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
};

class UIWidget : public Renderable {
 public:
  Vec2 anchor{0.5f};    ///< point of the screen the widget hangs from: (0,0) bottom-left, (1,1) top-right
  Vec2 position{0.0f};  ///< pixels from the anchor to the pivot
  Vec2 size{160.0f, 40.0f};
  Vec2 pivot{0.5f};     ///< point of the widget placed at anchor + position
  /// False lets the pointer pass through to widgets below.
  bool raycastTarget = true;

  bool screenSpace() const override { return true; }
  ScreenRect RectOn(int screenWidth, int screenHeight) const;

  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  /// To the widget that got the press, wherever the pointer is released.
  virtual void OnPointerUp(const PointerEvent&) {}
  /// Released over the widget that got the press.
  virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace Engine
