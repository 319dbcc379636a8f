#include "engine/physics/detail/ShapePlacement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace Engine::detail {

Vec2 ShapePlacement::Apply(Vec2 local) const {
  // Scale, then rotation, then position; the resulting z is dropped.
  const Vec3 p = position + rotation * (scale * Vec3(local, 0.0f));
  return {p.x, p.y};
}

float ShapePlacement::ApplyRadius(float radius) const {
  // The absolute values keep a mirrored radius positive: scale (-2, 1) turns 0.5 into 1.
  return radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

ShapePlacement PlacementIn(const Transform& collider, const Transform& frame) {
  // The frame body carries the frame's world scale but not its position or rotation.
  if (&collider == &frame || !collider.parent()) {
    return {Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), collider.lossyScale()};
  }
  const ShapePlacement parent = PlacementIn(*collider.parent(), frame);
  return {parent.position + parent.rotation * (parent.scale * collider.localPosition()),
          parent.rotation * collider.localRotation(), parent.scale * collider.localScale()};
}

}  // namespace Engine::detail
