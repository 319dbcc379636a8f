#pragma once
// Internal: how a collider's local space maps into the space of the body that carries it.
#include "engine/math/Mathf.h"

namespace Engine {
class Transform;
}

namespace Engine::detail {

struct ShapePlacement {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f};

  /// A local point of the collider (before scale) in the body's space.
  Vec2 Apply(Vec2 local) const;
  /// The radius a local radius takes: the larger of the x and y scales applies.
  float ApplyRadius(float radius) const;
  bool operator==(const ShapePlacement&) const = default;
};

/// The placement of `collider` in the space of `frame` (itself or an ancestor), from local values only, so it
/// stays bit-identical while the frame moves.
ShapePlacement PlacementIn(const Transform& collider, const Transform& frame);

}  // namespace Engine::detail
