#include "engine/physics/RayBatch.h"

#include <box2d/box2d.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/RayHitList.h"

namespace Engine {

bool RayBatch::Holds(Vec2 point) const {
  return point.x >= min_.x && point.y >= min_.y && point.x <= max_.x && point.y <= max_.y;
}

// As the world casts a ray: the same direction, length and end points, each piece tested by its own shape (the
// broad phase only chooses which pieces are tested, and every piece a ray within the box can meet is gathered).
std::vector<RaycastHit2D> RayBatch::RaycastAll(Vec2 origin, Vec2 direction, float distance) const {
  const Vec2 dir = Mathf::Normalize(direction);
  const float length = PhysicsWorld::ClampedLength(distance);
  const bool cast = length > 0.0f && dir != Vec2(0.0f);
  const Vec2 end = cast ? origin + dir * length : origin;
  if (!Holds(origin) || !Holds(end)) return world_->RaycastAll(origin, direction, distance, mask_);

  detail::RayHitList hits(origin, dir, length);
  const b2Vec2 start(origin.x, origin.y);
  for (const Candidate& candidate : candidates_) {
    if (candidate.fixture->TestPoint(start)) hits.AddInside(candidate.collider);
  }
  if (cast) {
    b2RayCastInput input;
    input.p1 = start;
    input.p2 = b2Vec2(end.x, end.y);
    input.maxFraction = 1.0f;
    for (const Candidate& candidate : candidates_) {
      const b2Shape* shape = candidate.fixture->GetShape();
      for (int32 child = 0; child < shape->GetChildCount(); ++child) {
        b2RayCastOutput output;
        if (!candidate.fixture->RayCast(&output, input, child)) continue;
        const float fraction = output.fraction;
        hits.AddHit(candidate.collider, (1.0f - fraction) * input.p1 + fraction * input.p2, output.normal, fraction);
      }
    }
  }
  return hits.Take();
}

}  // namespace Engine
