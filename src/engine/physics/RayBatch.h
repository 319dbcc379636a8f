#pragma once
// Many rays cast within one small box of the world, each reporting what PhysicsWorld::RaycastAll would: the
// colliders near the box are gathered by one broad-phase query, and every ray then tests only those, instead of
// querying the whole world twice per ray. Hits at equal distances may come in another order. A ray that leaves
// the box is cast through the whole world. Valid, like the hits, until the next physics step or change of the
// world.
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit2D.h"

class b2Fixture;

namespace Engine {

class Collider2D;
class PhysicsWorld;

class RayBatch {
 public:
  /// Every collider along the ray, once each, nearest first (see PhysicsWorld::RaycastAll).
  std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance) const;
  /// How many colliders' pieces the box gathered.
  size_t candidateCount() const { return candidates_.size(); }

 private:
  friend class PhysicsWorld;
  struct Candidate {
    b2Fixture* fixture;
    Collider2D* collider;
  };

  RayBatch(const PhysicsWorld& world, Vec2 min, Vec2 max, LayerMask mask)
      : world_(&world), min_(min), max_(max), mask_(mask) {}
  bool Holds(Vec2 point) const;

  const PhysicsWorld* world_;
  Vec2 min_;
  Vec2 max_;
  LayerMask mask_;
  std::vector<Candidate> candidates_;
};

}  // namespace Engine
