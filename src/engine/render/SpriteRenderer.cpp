/*
 * Turns the sprite and its object's transform into one image draw in screen pixels.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"

namespace Engine {

void SpriteRenderer::Draw(Painter& painter, const Projection& projection) const {
  if (sprite.empty()) return;
  const Vec3 scale = transform().lossyScale();
  ImageDraw& image = image_;
  image.path = sprite;
  image.center = projection.WorldToScreen(Vec2(transform().position()));
  image.size = Vec2(size.x * std::abs(scale.x), size.y * std::abs(scale.y)) * projection.pixelsPerUnit();
  image.degrees = Mathf::EulerZ(transform().rotation());
  // A mirrored object flips its image, so a negative x scale and flipX together cancel out.
  image.flipX = flipX != (scale.x < 0.0f);
  image.tint = color;
  painter.DrawImage(image);
}

}  // namespace Engine
