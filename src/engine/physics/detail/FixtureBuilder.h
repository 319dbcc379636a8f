#pragma once
// Internal: turns a collider's shapes into Box2D fixtures on the body that carries it.
#include <box2d/box2d.h>

#include <vector>

#include "engine/physics/ColliderShapeSink.h"
#include "engine/physics/detail/ShapePlacement.h"

namespace Engine {
class Collider2D;
}

namespace Engine::detail {

class FixtureBuilder final : public ColliderShapeSink {
 public:
  /// Fixtures go on `body`, tagged with `userData`, and are appended to `out`.
  FixtureBuilder(b2Body& body, const Collider2D& collider, const ShapePlacement& placement, uintptr_t userData,
                 std::vector<b2Fixture*>& out);

  void AddCircle(Vec2 center, float radius) override;
  void AddPolygon(std::span<const Vec2> points) override;
  void AddEdges(std::span<const Vec2> points) override;

 private:
  b2Vec2 ToBody(Vec2 local) const;
  void Create(const b2Shape& shape);

  b2Body& body_;
  const Collider2D& collider_;
  ShapePlacement placement_;
  uintptr_t userData_;
  std::vector<b2Fixture*>& out_;
};

}  // namespace Engine::detail
