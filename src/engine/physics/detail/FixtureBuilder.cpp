/*
 * Receives a collider's circles, polygons and edge chains, maps their points into the space of the
 * carrying body and creates Box2D fixtures there. The Add methods take each point through ToBody
 * and finish in Create, which applies the collider's material and trigger settings. One polygon
 * may yield several fixtures, appended to the caller's list in creation order. Body, collider and
 * list are held by reference, so they must outlive the builder.
 */
#include "engine/physics/detail/FixtureBuilder.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/detail/SplitConvex.h"

namespace Engine::detail {

FixtureBuilder::FixtureBuilder(b2Body& body, const Collider2D& collider, const ShapePlacement& placement,
                               uintptr_t userData, std::vector<b2Fixture*>& out)
    : body_(body), collider_(collider), placement_(placement), userData_(userData), out_(out) {}

b2Vec2 FixtureBuilder::ToBody(Vec2 local) const {
  // The offset is added before the placement, so it scales and rotates together with the shape.
  const Vec2 p = placement_.Apply(local + collider_.offset());
  return {p.x, p.y};
}

void FixtureBuilder::AddCircle(Vec2 center, float radius) {
  b2CircleShape circle;
  circle.m_p = ToBody(center);
  circle.m_radius = placement_.ApplyRadius(radius);
  // A zero scale leaves no radius, and such a circle gets no fixture.
  if (circle.m_radius > 0.0f) Create(circle);
}

void FixtureBuilder::AddPolygon(std::span<const Vec2> points) {
  std::vector<Vec2> mapped;
  mapped.reserve(points.size());
  for (Vec2 p : points) {
    const b2Vec2 q = ToBody(p);
    mapped.emplace_back(q.x, q.y);
  }
  // Mapping first: a mirrored scale flips the winding, which the split handles.
  for (const std::vector<Vec2>& piece : SplitConvex(mapped, b2_maxPolygonVertices)) {
    std::vector<b2Vec2> vertices;
    for (Vec2 p : piece) vertices.emplace_back(p.x, p.y);
    b2PolygonShape polygon;
    polygon.Set(vertices.data(), static_cast<int32>(vertices.size()));
    Create(polygon);
  }
}

void FixtureBuilder::AddEdges(std::span<const Vec2> points) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const b2Vec2 a = ToBody(points[i]);
    const b2Vec2 b = ToBody(points[i + 1]);
    if ((b - a).LengthSquared() <= b2_linearSlop * b2_linearSlop) continue;
    b2EdgeShape edge;
    edge.SetTwoSided(a, b);
    Create(edge);
  }
}

void FixtureBuilder::Create(const b2Shape& shape) {
  b2FixtureDef def;
  def.shape = &shape;
  // The body's mass is set apart from its shapes; a trigger adds nothing to where its centre lies.
  def.density = collider_.isTrigger() ? 0.0f : 1.0f;
  def.friction = collider_.friction();
  def.restitution = collider_.bounciness();
  def.isSensor = collider_.isTrigger();
  def.userData.pointer = userData_;
  // Box2D clones the shape here, which lets callers pass a local one.
  out_.push_back(body_.CreateFixture(&def));
}

}  // namespace Engine::detail
