#pragma once
// Draws the posed skeleton of the SkeletonAnimation on the same object: each slot's attachment in slot order,
// through the object's transform (a mirrored scale mirrors the figure), tinted by `color`.
#include <vector>

#include "engine/render/Renderable.h"

namespace Engine {

class SkeletonAnimation;

class SkeletonRenderer : public Renderable {
 public:
  void Draw(Painter& painter, const Projection& projection) const override;

 private:
  mutable SkeletonAnimation* animation_ = nullptr;
  mutable std::vector<Vec2> screen_;  ///< reused outline buffer: drawing allocates nothing once warmed up
};

}  // namespace Engine
