/*
 * Turns pointer events into a knob offset of limited length and into axis values. The pointer
 * handlers record the pointer relative to the area's pivot and the held flag; Update derives the
 * knob position, xValue, yValue and progress from them once a frame. Draw reads the knob's
 * transform back, so the picture shows the result of the last Update. Measuring and drawing share
 * AreaPivot and must go on doing so, or the knob would not sit under the pointer.
 */
#include "game/combat/Joystick.h"

#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "game/combat/ScreenCircle.h"

namespace Orvane {

namespace {
const Engine::Color kRingColor{255, 255, 255, 70};
const Engine::Color kShade{0, 0, 0, 50};
const Engine::Color kKnobColor{255, 255, 255, 130};
const Engine::Color kKnobHeldColor{255, 255, 255, 210};
}  // namespace

void Joystick::Awake() {
  if (stick) stick->SetLocalPosition(Engine::Vec3(0.0f));
}

Engine::Vec2 Joystick::AreaPivot(int width, int height) const {
  const Engine::ScreenRect rect = area().RectOn(width, height);
  // The pivot is a fraction of the rectangle: min 100, size 200 and pivot 0.5 give 200.
  return rect.min + area().pivot * rect.size;
}

void Joystick::Measure(const Engine::PointerEvent& event) {
  const Engine::Renderer& screen = app().renderer();
  inputPos_ = event.position - AreaPivot(screen.width(), screen.height());
}

void Joystick::OnPointerDown(const Engine::PointerEvent& event) {
  Measure(event);
  isHolding = true;
}

void Joystick::OnDrag(const Engine::PointerEvent& event) {
  Measure(event);
  isHolding = true;
}

void Joystick::OnPointerUp(const Engine::PointerEvent&) { isHolding = false; }

void Joystick::OnDisable() {
  isHolding = false;
  // Publishes the release at once: with snapsBack the values drop to zero here instead of keeping
  // the last held ones.
  Update();
}

void Joystick::Update() {
  Engine::Vec2 p = isHolding || !snapsBack ? inputPos_ : Engine::Vec2(0.0f);
  const float length = glm::length(p);
  // Shortens the offset without turning it: with restriction 100, an offset of (300, 400) has
  // length 500 and becomes (60, 80), so xValue is 0.6, yValue 0.8 and progress 1.
  if (length > restriction) p *= restriction / length;
  if (stick) stick->SetLocalPosition(Engine::Vec3(p, 0.0f));
  // Without a positive range the divisions below would divide by zero or flip the signs.
  if (restriction <= 0.0f) {
    xValue = yValue = progress = 0.0f;
    return;
  }
  xValue = p.x / restriction;
  yValue = p.y / restriction;
  progress = glm::length(p) / restriction;
}

void Joystick::Draw(Engine::Painter& painter, const Engine::Projection&) const {
  const Engine::Vec2 centre = AreaPivot(painter.width(), painter.height());
  const float ring = restriction + knobRadius * 0.5f;
  painter.FillConvex(ScreenCircle(centre, ring), kRingColor);
  // Shaded inside, a bright rim shows how far the knob can go.
  painter.FillConvex(ScreenCircle(centre, ring - 5.0f), kShade);
  const Engine::Vec2 knob = centre + (stick ? Engine::Vec2(stick->localPosition()) : Engine::Vec2(0.0f));
  painter.FillConvex(ScreenCircle(knob, knobRadius), isHolding ? kKnobHeldColor : kKnobColor);
}

}  // namespace Orvane
