// Ray casts, circle casts and overlaps: order, triggers, layers, starting inside, sweeps between frames.
#include <string>
#include <vector>

#include "ContactRecorder.h"
#include "PhysicsTest.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"

namespace Engine::Testing {
namespace {

// Checks world queries against a row of colliders that is built anew for each test, so the
// expected distances follow from where the near faces lie. Tables of cases drive the ray, circle
// and overlap tests: set whether triggers count, run the query, then compare names and numbers.
// Both Names overloads keep the order and the duplicates of the query's result, so a collider
// reported twice shows up as a repeated name. Other tests change the scene first and check when a
// query notices.
std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
  std::vector<std::string> names;
  for (const RaycastHit2D& hit : hits) names.push_back(hit.collider->object().name());
  return names;
}

std::vector<std::string> Names(const std::vector<Collider2D*>& colliders) {
  std::vector<std::string> names;
  for (const Collider2D* c : colliders) names.push_back(c->object().name());
  return names;
}

// Along the x axis from the origin: a wall, a trigger, a wall on "Ignore Raycast", a disc and an edge.
class PhysicsQueries : public PhysicsTest {
 protected:
  // The expected numbers below come from these sizes. A box 0.2 wide has its near face 0.1 before
  // its centre, so the wall is met at 1.9, the trigger at 3.9 and the ignored box at 5.9. The disc
  // begins at 8 - 0.5 = 7.5, and the edge has no thickness, so it is met at 10. Nothing rises
  // above y = 2.
  void SetUp() override {
    Box("wall", {2.0f, 0.0f}, {0.2f, 4.0f});
    Box("trigger", {4.0f, 0.0f}, {0.2f, 4.0f}, true);
    Box("ignored", {6.0f, 0.0f}, {0.2f, 4.0f}).SetLayer(Layers::kIgnoreRaycast);
    Ball("disc", {8.0f, 0.0f}, 0.5f);
    Object& edge = Place("edge", {10.0f, 0.0f});
    edge.AddComponent<EdgeCollider2D>().SetPoints({{0.0f, -2.0f}, {0.0f, 2.0f}});
  }
};

// The two vectors run in parallel: distances[i] belongs to expected[i], so they must have the same
// length.
struct RayCase {
  const char* name;
  Vec2 origin;
  Vec2 direction;
  float distance;
  LayerMask mask;
  bool hitTriggers;
  std::vector<std::string> expected;
  std::vector<float> distances;
};

TEST_F(PhysicsQueries, RaycastAllReportsEachColliderInOrderOfDistance) {
  const LayerMask def = LayerMask::DefaultRaycastLayers();
  // Distance is in world units whatever the length of the direction: {3, 0} with 5 ends at x = 5,
  // short of the disc at 7.5, not at 15. Backwards from x = 9 the far faces count, so the trigger
  // is met at 4.1, which is 4.9 away.
  const std::vector<RayCase> cases = {
      {"all but ignore raycast", {0, 0}, {1, 0}, PhysicsWorld::kUnlimited, def, true,
       {"wall", "trigger", "disc", "edge"}, {1.9f, 3.9f, 7.5f, 10.0f}},
      {"triggers unseen", {0, 0}, {1, 0}, PhysicsWorld::kUnlimited, def, false, {"wall", "disc", "edge"},
       {1.9f, 7.5f, 10.0f}},
      {"every layer", {0, 0}, {1, 0}, PhysicsWorld::kUnlimited, LayerMask::Everything(), true,
       {"wall", "trigger", "ignored", "disc", "edge"}, {1.9f, 3.9f, 5.9f, 7.5f, 10.0f}},
      {"only ignore raycast", {0, 0}, {1, 0}, PhysicsWorld::kUnlimited, LayerMask::Of(Layers::kIgnoreRaycast), true,
       {"ignored"}, {5.9f}},
      {"limited distance", {0, 0}, {1, 0}, 5.0f, def, true, {"wall", "trigger"}, {1.9f, 3.9f}},
      {"unnormalised direction", {0, 0}, {3, 0}, 5.0f, def, true, {"wall", "trigger"}, {1.9f, 3.9f}},
      {"starts inside the wall", {2, 0}, {1, 0}, PhysicsWorld::kUnlimited, def, true,
       {"wall", "trigger", "disc", "edge"}, {0.0f, 1.9f, 5.5f, 8.0f}},
      {"starts inside, zero length", {8, 0.2f}, {1, 0}, 0.0f, def, true, {"disc"}, {0.0f}},
      {"backwards", {9, 0}, {-1, 0}, PhysicsWorld::kUnlimited, def, true, {"disc", "trigger", "wall"},
       {0.5f, 4.9f, 6.9f}},
      {"passes above everything", {0, 3}, {1, 0}, PhysicsWorld::kUnlimited, def, true, {}, {}},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting belongs to the world and outlasts a case, so each case sets it before its
    // queries.
    world().SetQueriesHitTriggers(c.hitTriggers);
    const std::vector<RaycastHit2D> hits = world().RaycastAll(c.origin, c.direction, c.distance, c.mask);
    // A mismatch has to stop the test here, because the next line indexes distances by the number
    // of hits.
    ASSERT_EQ(Names(hits), c.expected);
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i].distance, c.distances[i], 1e-3f) << i;

    // The single ray cast must agree with the front of the full list, and give a false hit where
    // that list is empty.
    const RaycastHit2D first = world().Raycast(c.origin, c.direction, c.distance, c.mask);
    ASSERT_EQ(static_cast<bool>(first), !c.expected.empty());
    if (first) {
      EXPECT_EQ(first.collider->object().name(), c.expected.front());
      EXPECT_NEAR(first.distance, c.distances.front(), 1e-3f);
    }
  }
}

// Rays cast as a batch within a box report what the world's RaycastAll reports, hit for hit; the batch gathers
// only the colliders near its box, and a ray that leaves the box still sees the whole world.
TEST_F(PhysicsQueries, RayBatchReportsWhatRaycastAllReports) {
  Box("small", {3.0f, 0.0f}, {0.2f, 0.2f});
  world().SyncTransforms();
  const LayerMask def = LayerMask::DefaultRaycastLayers();
  const RayBatch batch = world().RaysWithin({-0.5f, -2.5f}, {4.5f, 2.5f}, def);
  EXPECT_EQ(batch.candidateCount(), 3u) << "the wall, the trigger and the small box; not the disc or the edge";
  struct Case {
    const char* name;
    Vec2 origin;
    Vec2 direction;
    float distance;
  };
  const std::vector<Case> cases = {
      {"along the box", {0, 0}, {1, 0}, 4.4f},          {"from inside the wall", {2, 0.5f}, {1, 0}, 2.0f},
      {"downwards", {3, 2}, {0, -1}, 4.0f},              {"unnormalised, slanted", {0, 2}, {4, -4}, 5.0f},
      {"no length", {2, 1}, {1, 0}, 0.0f},               {"misses", {0, 2.4f}, {1, 0}, 4.0f},
      {"leaves the box", {0, 0}, {1, 0}, PhysicsWorld::kUnlimited}, {"starts outside", {7, 0}, {1, 0}, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RaycastHit2D> expected = world().RaycastAll(c.origin, c.direction, c.distance, def);
    const std::vector<RaycastHit2D> got = batch.RaycastAll(c.origin, c.direction, c.distance);
    ASSERT_EQ(Names(got), Names(expected));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].point, expected[i].point) << i;
      EXPECT_EQ(got[i].normal, expected[i].normal) << i;
      EXPECT_EQ(got[i].distance, expected[i].distance) << i;
      EXPECT_EQ(got[i].fraction, expected[i].fraction) << i;
    }
  }
  EXPECT_EQ(Names(batch.RaycastAll({0, 0}, {1, 0}, PhysicsWorld::kUnlimited)),
            (std::vector<std::string>{"wall", "small", "trigger", "disc", "edge"}));
}

TEST_F(PhysicsQueries, HitsCarryPointNormalAndFraction) {
  // Fraction is the share of the longest distance allowed: 1.9 of 4 is 0.475.
  const RaycastHit2D wall = world().Raycast({0, 1}, {1, 0}, 4.0f);
  ASSERT_TRUE(wall);
  EXPECT_NEAR(wall.point.x, 1.9f, 1e-4f);
  EXPECT_NEAR(wall.point.y, 1.0f, 1e-4f);
  EXPECT_NEAR(wall.normal.x, -1.0f, 1e-4f);
  EXPECT_NEAR(wall.fraction, 1.9f / 4.0f, 1e-4f);

  const RaycastHit2D disc = world().Raycast({8, 3}, {0, -1});
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc.collider->object().name(), "disc");
  EXPECT_NEAR(disc.point.y, 0.5f, 1e-4f);
  EXPECT_NEAR(disc.normal.y, 1.0f, 1e-4f);

  // A ray that starts inside crosses no surface on entry, so the hit falls back on the ray itself:
  // its origin as point, distance zero, and as normal the unit vector against the direction, {0,
  // -1} for {0, 2}.
  const RaycastHit2D inside = world().Raycast({2, 0}, {0, 2});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside.point, Vec2(2, 0));
  EXPECT_EQ(inside.normal, Vec2(0, -1));
  EXPECT_EQ(inside.distance, 0.0f);
}

TEST_F(PhysicsQueries, HitLeadsToObjectBodyAndComponents) {
  Object& mover = Ball("mover", {0.0f, -1.5f}, 0.3f);
  Rigidbody2D& body = Body(mover);
  Object& child = Place("child", {0.0f, 0.0f}, &mover.transform());
  child.AddComponent<BoxCollider2D>().SetSize({0.2f, 0.2f});
  auto& recorder = child.AddComponent<ContactRecorder>();
  // The child has no body of its own and belongs to its parent's. This puts it at y = -1.5 + 1 =
  // -0.5, on the ray's line, while the top of the parent's ball at -1.2 stays below it.
  child.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
  // The child has just been moved, and queries work on the places last synced.
  world().SyncTransforms();

  const RaycastHit2D hit = world().Raycast({-1, -0.5f}, {1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit.collider->object(), &child);
  EXPECT_EQ(hit.collider->attachedRigidbody(), &body);
  EXPECT_EQ(hit.collider->object().GetComponent<ContactRecorder>(), &recorder);
  EXPECT_NEAR(hit.point.x, -0.1f, 1e-4f);
}

TEST_F(PhysicsQueries, InactiveAndDisabledCollidersAreNotSeen) {
  Object* wall = scene().Find("wall");
  ASSERT_NE(wall, nullptr);
  // No sync or step follows the changes in this test: the very next query must already pass the
  // wall and find the trigger behind it, or find the wall again.
  wall->SetActive(false);
  EXPECT_EQ(world().Raycast({0, 0}, {1, 0}).collider->object().name(), "trigger");
  wall->SetActive(true);
  EXPECT_EQ(world().Raycast({0, 0}, {1, 0}).collider->object().name(), "wall");
  wall->GetComponent<BoxCollider2D>()->SetEnabled(false);
  EXPECT_EQ(world().Raycast({0, 0}, {1, 0}).collider->object().name(), "trigger");
}

TEST_F(PhysicsQueries, CircleCastFindsTheFirstColliderTheCircleTouches) {
  // Distance is how far the circle's centre travels, while point is where it touches the collider.
  struct Case {
    const char* name;
    Vec2 origin;
    Vec2 direction;
    float radius;
    bool hitTriggers;
    const char* expected;  // nullptr: no hit
    float distance;
    Vec2 point;
  };
  // Against a face the radius comes off: 1.9 - 0.25 = 1.65. At the corner the centre passes 0.1
  // above it, so contact comes sqrt(0.0625 - 0.01) = 0.229 before x = 1.9, at about 1.671. The
  // grazing circle's lowest point is 2.01, just over the wall's top at 2. A circle that starts
  // overlapping reports its own centre as the point.
  const std::vector<Case> cases = {
      {"wall face", {0, 0}, {1, 0}, 0.25f, true, "wall", 1.65f, {1.9f, 0}},
      {"wall corner", {0, 2.1f}, {1, 0}, 0.25f, true, "wall", 1.9f - std::sqrt(0.25f * 0.25f - 0.1f * 0.1f),
       {1.9f, 2.0f}},
      {"grazes over the top", {0, 2.26f}, {1, 0}, 0.25f, true, nullptr, 0, {}},
      {"starts overlapping", {1.7f, 0}, {1, 0}, 0.25f, true, "wall", 0.0f, {1.7f, 0}},
      {"trigger seen", {3, 0}, {1, 0}, 0.25f, true, "trigger", 0.65f, {3.9f, 0}},
      {"trigger unseen", {3, 0}, {1, 0}, 0.25f, false, "disc", 4.25f, {7.5f, 0}},
      {"disc", {8, 3}, {0, -1}, 0.5f, true, "disc", 2.0f, {8, 0.5f}},
      {"edge end", {10, 4}, {0, -1}, 0.1f, true, "edge", 1.9f, {10, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().SetQueriesHitTriggers(c.hitTriggers);
    const RaycastHit2D hit = world().CircleCast(c.origin, c.radius, c.direction);
    ASSERT_EQ(static_cast<bool>(hit), c.expected != nullptr);
    // Past this line expected is not null, so it can be compared as a string.
    if (!hit) continue;
    EXPECT_EQ(hit.collider->object().name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.x, c.point.x, 1e-3f);
    EXPECT_NEAR(hit.point.y, c.point.y, 1e-3f);
    // Adding direction times distance gives the centre at contact only because the directions in
    // the table have unit length.
    EXPECT_NEAR(hit.centroid.x, c.origin.x + c.direction.x * c.distance, 1e-3f);
  }
}

TEST_F(PhysicsQueries, OverlapsFindTouchingCollidersOnlyOnce) {
  Object& split = Place("split", {0.0f, -5.0f});
  // A concave outline becomes several pieces but stays one collider.
  split.AddComponent<PolygonCollider2D>().SetPoints({{-1, -1}, {1, -1}, {1, 1}, {0, 0}, {-1, 1}});
  struct Case {
    const char* name;
    bool box;
    Vec2 center;
    Vec2 size;  // radius in x for a circle
    float angle;
    bool hitTriggers;
    std::vector<std::string> expected;
  };
  // The close cases turn on small margins. The first box ends at 1.4 + 0.49 = 1.89, before the
  // wall at 1.9. The notch's sides are 0.2 / sqrt(2) = 0.141 from the circle's centre, more than
  // its radius of 0.1. The box corner at (8.3, 0.3) is 0.424 from the disc's centre, inside its
  // radius of 0.5; turned 45 degrees, the nearest face is 0.849 - 0.3 = 0.549 away.
  const std::vector<Case> cases = {
      {"circle over wall and trigger", false, {3, 0}, {1.0f, 0}, 0, true, {"wall", "trigger"}},
      {"circle, triggers unseen", false, {3, 0}, {1.0f, 0}, 0, false, {"wall"}},
      {"circle skips ignore raycast", false, {6, 0}, {0.5f, 0}, 0, true, {}},
      {"circle in the notch of the outline", false, {0, -4.8f}, {0.1f, 0}, 0, true, {}},
      {"circle over the outline", false, {0, -5.2f}, {0.1f, 0}, 0, true, {"split"}},
      {"box just short of the wall", true, {1.4f, 0}, {0.98f, 1}, 0, true, {}},
      {"box reaches the wall", true, {1.4f, 0}, {1.2f, 0.2f}, 0, true, {"wall"}},
      {"box turned away from the wall", true, {1.4f, 0}, {1.2f, 0.2f}, 90, true, {}},
      {"box across three", true, {4, 0}, {4.5f, 1}, 0, true, {"wall", "trigger"}},
      {"box corner reaches the disc", true, {8.6f, 0.6f}, {0.6f, 0.6f}, 0, true, {"disc"}},
      {"box turned 45 shows the disc a face", true, {8.6f, 0.6f}, {0.6f, 0.6f}, 45, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().SetQueriesHitTriggers(c.hitTriggers);
    const auto found = c.box ? world().OverlapBoxAll(c.center, c.size, c.angle)
                             : world().OverlapCircleAll(c.center, c.size.x);
    auto names = Names(found);
    // Sorting takes the order out of the comparison but keeps duplicates, so a collider found once
    // per piece would still fail.
    std::sort(names.begin(), names.end());
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }
}

// A projectile moves 2 units in a frame, from one side of a thin wall to the other.
TEST_F(PhysicsQueries, SweepBetweenFramesFindsAThinColliderBothEndsMiss) {
  Box("thin", {5.0f, 5.0f}, {0.05f, 1.0f});
  const Vec2 last{4.0f, 5.0f};
  const Vec2 now{6.0f, 5.0f};
  // Radius zero stands for a point projectile and uses the plain ray cast below.
  for (float radius : {0.0f, 0.1f}) {
    SCOPED_TRACE(radius);
    EXPECT_TRUE(world().OverlapCircleAll(last, radius).empty());
    EXPECT_TRUE(world().OverlapCircleAll(now, radius).empty());
    // The path is 2 long and not normalised, so its length is passed separately as the limit.
    const Vec2 path = now - last;
    const RaycastHit2D hit = radius > 0.0f ? world().CircleCast(last, radius, path, glm::length(path))
                                           : world().Raycast(last, path, glm::length(path));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->object().name(), "thin");
    EXPECT_NEAR(hit.point.x, 4.975f, 1e-3f);
    // The near face is at 5 - 0.025 = 4.975, so the centre travels 0.975, or 0.875 with a radius
    // of 0.1.
    EXPECT_NEAR(hit.distance, 0.975f - radius, 1e-3f);
  }
}

TEST_F(PhysicsQueries, QueriesSeeMovedCollidersAfterSync) {
  Object& wall = *scene().Find("wall");
  wall.transform().SetPosition({1.0f, 0.0f, 0.0f});
  // The old distance is expected on purpose: moving the transform alone does not reach the
  // queries.
  EXPECT_NEAR(world().Raycast({0, 0}, {1, 0}).distance, 1.9f, 1e-3f);
  world().SyncTransforms();
  EXPECT_NEAR(world().Raycast({0, 0}, {1, 0}).distance, 0.9f, 1e-3f);
  wall.transform().SetLocalScale({3.0f, 1.0f, 1.0f});
  // A step brings the transforms in as well, without a call to sync. Scaled by 3, the wall is 0.6
  // wide and its face lies at 1 - 0.3 = 0.7.
  Steps(1);
  EXPECT_NEAR(world().Raycast({0, 0}, {1, 0}).distance, 0.7f, 1e-3f);
}

}  // namespace
}  // namespace Engine::Testing
