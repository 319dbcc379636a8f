#pragma once
// An image (PNG or any SDL2_image format) centred on the object, `size` world units scaled by the transform.
#include <string>

#include "engine/render/Renderable.h"

namespace Engine {

class SpriteRenderer : public Renderable {
 public:
  std::string sprite;  ///< file path; empty draws nothing
  Vec2 size{1.0f};     ///< world units
  bool flipX = false;

  void Draw(Painter& painter, const Projection& projection) const override;

 private:
  mutable ImageDraw image_;  // kept between frames, so that its path is not copied anew each frame
};

}  // namespace Engine
