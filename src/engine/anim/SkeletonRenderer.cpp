/*
 * Draws a posed skeleton by passing attachment points through the bone's map, then the object's
 * map, then the projection. Slots are walked by index, so later ones are painted over earlier
 * ones. Images are handed over as centre, size and angle, so scale and turn are worked out
 * separately for them; other shapes are transformed point by point.
 */
#include "engine/anim/SkeletonRenderer.h"

#include <cmath>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine {

void SkeletonRenderer::Draw(Painter& painter, const Projection& projection) const {
  // Looked up until found, then kept for later draws.
  if (!animation_) animation_ = object().GetComponent<SkeletonAnimation>();
  if (!animation_ || !animation_->hasSkeleton()) return;
  const Skeleton& skeleton = animation_->skeleton();

  // The object's placement as one affine map: rotation about z after its (possibly mirrored) scale.
  const Vec3 position = transform().position();
  const Vec3 scale = transform().lossyScale();
  const float turn = Mathf::EulerZ(transform().rotation()) * Mathf::Deg2Rad;
  const float cos = std::cos(turn);
  const float sin = std::sin(turn);
  // Rotation times scale, so scaling happens first: scale (2, 1) turned by 90 degrees gives a = 0,
  // b = -1, c = 2, d = 0.
  const BoneWorld object{cos * scale.x, -sin * scale.y, sin * scale.x, cos * scale.y, position.x, position.y};
  const float ppu = projection.pixelsPerUnit();
  // One factor stands for both axes: scale (4, 1) gives 2. The absolute value keeps a mirrored
  // scale from reaching the square root as a negative.
  const float objectScale = std::sqrt(std::fabs(scale.x * scale.y));

  const auto& slots = skeleton.data().slots();
  for (size_t s = 0; s < slots.size(); ++s) {
    const SkinAttachment* attachment = skeleton.attachment(static_cast<int>(s));
    if (!attachment) continue;
    const AttachmentData& a = *attachment->data;
    const BoneWorld& bone = skeleton.world(slots[s].bone);
    const float boneScale = std::sqrt(std::fabs(bone.a * bone.d - bone.b * bone.c));
    if (a.isImage()) {
      const Color tint = skeleton.DrawColor(static_cast<int>(s), attachment->colors[0]) * color;
      if (tint.a == 0) continue;
      ImageDraw image;
      image.path = a.image;
      image.center = projection.WorldToScreen(object.Apply(bone.Apply(a.center)));
      image.size = a.size * boneScale * objectScale * ppu;
      const float boneTurn = std::atan2(bone.c, bone.a) * Mathf::Rad2Deg;
      const bool mirrored = (scale.x < 0.0f) != (scale.y < 0.0f);
      // Mirroring reverses the sense of turns made inside the object, but not the object's own.
      // With the object at 10 degrees and bone plus attachment at 30, the image is drawn at 40, or
      // at -20 when mirrored.
      image.degrees = Mathf::EulerZ(transform().rotation()) + (mirrored ? -1.0f : 1.0f) * (boneTurn + a.rotation);
      image.flipX = mirrored;
      image.tint = tint;
      painter.DrawImage(image);
      continue;
    }
    for (size_t part = 0; part < a.parts.size(); ++part) {
      const AttachmentPart& shape = a.parts[part];
      const Color tint = skeleton.DrawColor(static_cast<int>(s), attachment->colors[part]) * color;
      if (tint.a == 0) continue;
      screen_.resize(shape.points.size());
      for (size_t i = 0; i < shape.points.size(); ++i) {
        screen_[i] = projection.WorldToScreen(object.Apply(bone.Apply(shape.points[i])));
      }
      if (shape.kind == AttachmentPart::Kind::Outline && shape.filled) {
        painter.FillConvex(screen_, tint);
      } else {
        // At least 1, so thin lines stay visible when scaled down: a computed width of 0.4 is
        // drawn as 1.
        const float thickness = std::max(1.0f, shape.lineWidth * boneScale * objectScale * ppu);
        painter.StrokePolyline(screen_, shape.kind == AttachmentPart::Kind::Outline, thickness, tint);
      }
    }
  }
}

}  // namespace Engine
