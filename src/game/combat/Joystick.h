#pragma once
// An on-screen stick: a pointer pressing or dragging inside the touch area pulls the knob towards it, at most
// `restriction` pixels from the area's pivot, and the knob's offset gives the stick's values. No dead zone: any
// offset counts. The widget draws its ring and knob itself.
#include "engine/render/ui/UIWidget.h"

namespace Engine {
class Transform;
}

namespace Orvane {

class Joystick : public Engine::UIWidget {
 public:
  // --- Settings ----------------------------------------------------------------------------------------------
  /// Largest distance of the knob from the centre, in the touch area's local pixels.
  float restriction = 100.0f;
  /// Whether the knob returns to the centre when released; otherwise it stays where it was let go.
  bool snapsBack = true;
  /// The area whose local coordinates (pixels from its pivot) the touch is measured in; this widget when null.
  Engine::UIWidget* touchArea = nullptr;
  /// The knob; its local position is the offset in the touch area's pixels. Drawn by this widget.
  Engine::Transform* stick = nullptr;
  /// Drawing only: the knob's radius in pixels.
  float knobRadius = 40.0f;

  // --- State -------------------------------------------------------------------------------------------------
  /// Knob offset divided by restriction: each in [-1, 1].
  float xValue = 0.0f;
  float yValue = 0.0f;
  /// Knob distance divided by restriction: in [0, 1].
  float progress = 0.0f;
  /// A pointer is pressing or dragging the widget.
  bool isHolding = false;

  void Awake() override;
  void Update() override;
  /// Hidden, it lets go: no finger can hold it, and its release will not come.
  void OnDisable() override;

  void OnPointerDown(const Engine::PointerEvent& event) override;
  void OnDrag(const Engine::PointerEvent& event) override;
  void OnPointerUp(const Engine::PointerEvent& event) override;

  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

 private:
  const Engine::UIWidget& area() const { return touchArea ? *touchArea : static_cast<const Engine::UIWidget&>(*this); }
  /// Screen pixels of the touch area's pivot on a screen of `width` x `height`.
  Engine::Vec2 AreaPivot(int width, int height) const;
  /// Stores the pointer in the touch area's local coordinates.
  void Measure(const Engine::PointerEvent& event);

  Engine::Vec2 inputPos_{0.0f};
};

}  // namespace Orvane
