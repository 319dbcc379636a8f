#pragma once
// Base of everything the renderer draws. World renderables draw through the main camera; screen-space widgets
// draw over the world in pixels. Within each group lower sorting orders draw first, ties in creation order.
#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Painter.h"
#include "engine/render/Projection.h"

namespace Engine {

class Renderable : public Component {
 public:
  int sortingOrder = 0;
  Color color = Color::White();

  virtual bool screenSpace() const { return false; }
  /// Draws the component; `projection` is the main camera's (screen-space widgets ignore it).
  virtual void Draw(Painter& painter, const Projection& projection) const = 0;

 protected:
  Renderable() : Component(Phase::kDraw) {}
};

}  // namespace Engine
