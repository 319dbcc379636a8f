/*
 * Sweeps a circle against one Box2D fixture and tests a shape for overlap with a fixture.
 * SweepCircle() treats the moving circle as a ray and grows the fixture by its radius, working in
 * the body's space and turning the hit back to world space at the end. Circle fixtures use
 * RayDisc() directly; polygons and edges use SweepOutline(), which calls RayDisc() for corners.
 * The direction must have unit length.
 */
#include "engine/physics/detail/CircleSweep.h"

#include <cmath>

namespace Engine::detail {

namespace {

// Entry distance of a ray into a disc, within [0, length].
bool RayDisc(b2Vec2 p, b2Vec2 d, float length, b2Vec2 center, float r, float* t) {
  // Solves t*t + 2*b*t + c = 0, which holds only for a unit d. From (-5, 0) along (1, 0) to a disc
  // of radius 1 at the origin: b = -5, c = 24, disc = 1, so t = 4.
  const b2Vec2 m = p - center;
  const float b = b2Dot(m, d);
  const float c = b2Dot(m, m) - r * r;
  if (c > 0.0f && b > 0.0f) return false;
  const float disc = b * b - c;
  if (disc < 0.0f) return false;
  // An origin inside the disc has a negative near root, clamped to distance 0.
  const float s = std::max(0.0f, -b - std::sqrt(disc));
  if (s > length) return false;
  *t = s;
  return true;
}

// A ray against a convex outline grown by r: its edges pushed out along their normals and discs at its corners.
// vertices[i] -> vertices[i + 1] has the outward normal normals[i]. Works in the outline's own space.
bool SweepOutline(const b2Vec2* vertices, const b2Vec2* normals, int count, b2Vec2 p, b2Vec2 d, float length,
                  float r, SweepHit* hit) {
  bool found = false;
  float best = length;
  for (int i = 0; i < count; ++i) {
    const b2Vec2 a = vertices[i];
    const b2Vec2 b = vertices[(i + 1) % count];
    const b2Vec2 n = normals[i];
    const float approach = b2Dot(n, d);
    if (approach < 0.0f) {
      // Distance at which the centre is r away from the edge's line. With n = (-1, 0), a = (0, 0),
      // r = 0.5, p = (-3, 0) and d = (1, 0) it is (0.5 - 3) / -1 = 2.5.
      const float t = (b2Dot(n, a) + r - b2Dot(n, p)) / approach;
      const b2Vec2 onEdge = p + t * d - r * n;
      const b2Vec2 e = b - a;
      const float along = b2Dot(onEdge - a, e);
      // Contacts beyond either end of the edge are left to the corner discs.
      if (t >= 0.0f && t <= best && along >= 0.0f && along <= b2Dot(e, e)) {
        best = t;
        *hit = {t, onEdge, n};
        found = true;
      }
    }
    float t = 0.0f;
    // Passing best as the length drops corners farther than the hit so far. A plain ray has r = 0
    // and skips this, which also avoids dividing by zero.
    if (r > 0.0f && RayDisc(p, d, best, a, r, &t)) {
      best = t;
      *hit = {t, a, (1.0f / r) * (p + t * d - a)};
      found = true;
    }
  }
  return found;
}

}  // namespace

bool SweepCircle(const b2Fixture& fixture, b2Vec2 origin, b2Vec2 direction, float length, float radius,
                 SweepHit* hit) {
  const b2Transform& xf = fixture.GetBody()->GetTransform();
  // The origin takes the full inverse transform but the direction only the rotation, so distances
  // stay the same in both spaces.
  const b2Vec2 p = b2MulT(xf, origin);
  const b2Vec2 d = b2MulT(xf.q, direction);
  SweepHit local;
  bool found = false;
  switch (fixture.GetType()) {
    case b2Shape::e_circle: {
      const auto& circle = *static_cast<const b2CircleShape*>(fixture.GetShape());
      const float grown = circle.m_radius + radius;
      float t = 0.0f;
      if (grown > 0.0f && RayDisc(p, d, length, circle.m_p, grown, &t)) {
        const b2Vec2 n = (1.0f / grown) * (p + t * d - circle.m_p);
        local = {t, circle.m_p + circle.m_radius * n, n};
        found = true;
      }
      break;
    }
    case b2Shape::e_polygon: {
      const auto& polygon = *static_cast<const b2PolygonShape*>(fixture.GetShape());
      found = SweepOutline(polygon.m_vertices, polygon.m_normals, polygon.m_count, p, d, length, radius, &local);
      break;
    }
    case b2Shape::e_edge: {
      const auto& edge = *static_cast<const b2EdgeShape*>(fixture.GetShape());
      const b2Vec2 vertices[2] = {edge.m_vertex1, edge.m_vertex2};
      b2Vec2 n = b2Cross(edge.m_vertex2 - edge.m_vertex1, 1.0f);
      n.Normalize();
      // The edge becomes a two-sided outline, there and back with opposite normals, so it is hit
      // from either side.
      const b2Vec2 normals[2] = {n, -n};
      found = SweepOutline(vertices, normals, 2, p, d, length, radius, &local);
      break;
    }
    default:
      break;
  }
  if (!found) return false;
  *hit = {local.distance, b2Mul(xf, local.point), b2Mul(xf.q, local.normal)};
  return true;
}

bool Overlaps(const b2Shape& query, const b2Transform& queryXf, const b2Fixture& fixture) {
  b2DistanceInput input;
  input.proxyA.Set(&query, 0);
  input.proxyB.Set(fixture.GetShape(), 0);
  input.transformA = queryXf;
  input.transformB = fixture.GetBody()->GetTransform();
  // Core shapes only: the polygon skin is a solver margin, not part of the collider.
  input.useRadii = false;
  b2SimplexCache cache;
  cache.count = 0;
  b2DistanceOutput output;
  b2Distance(&output, &cache, &input);
  // With useRadii off a circle counts as its centre point, so its radius is added back here.
  // Circles of radius 1 and 0.5 overlap up to 1.5 apart, touching included.
  auto roundness = [](const b2Shape& shape) { return shape.GetType() == b2Shape::e_circle ? shape.m_radius : 0.0f; };
  return output.distance <= roundness(query) + roundness(*fixture.GetShape());
}

}  // namespace Engine::detail
