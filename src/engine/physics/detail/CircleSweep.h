#pragma once
// Internal: exact circle sweeps and overlap tests against Box2D shapes, without the polygon skin.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

namespace Engine::detail {

struct SweepHit {
  float distance = 0.0f;  ///< along the direction, world units
  b2Vec2 point;           ///< on the shape's surface
  b2Vec2 normal;          ///< the shape's outward normal at the point
};

/// Where a circle of `radius` moving from `origin` along the unit `direction` first touches the fixture, within
/// `length`. The circle must start clear of it.
bool SweepCircle(const b2Fixture& fixture, b2Vec2 origin, b2Vec2 direction, float length, float radius,
                 SweepHit* hit);

/// Whether the query shape at `queryXf` touches or overlaps the fixture.
bool Overlaps(const b2Shape& query, const b2Transform& queryXf, const b2Fixture& fixture);

}  // namespace Engine::detail
