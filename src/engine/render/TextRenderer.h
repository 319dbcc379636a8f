#pragma once
// Text placed in the world at the object's position, with colour markup; `fontSize` is the line height in world
// units scaled by the transform.
#include <string>

#include "engine/render/CachedTextDraw.h"
#include "engine/render/Renderable.h"

namespace Engine {

class TextRenderer : public Renderable {
 public:
  std::string text;
  float fontSize = 0.5f;
  TextAlignment alignment = TextAlignment::Center;
  bool bold = false;

  void Draw(Painter& painter, const Projection& projection) const override;

 private:
  mutable CachedTextDraw draw_;
};

}  // namespace Engine
