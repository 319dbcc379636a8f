#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory_resource>
#include <set>
#include <unordered_set>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/detail/AabbQueryAdapter.h"
#include "engine/physics/detail/CircleSweep.h"
#include "engine/physics/detail/FixtureBuilder.h"
#include "engine/physics/detail/RayCastAdapter.h"
#include "engine/physics/detail/RayHitList.h"
#include "engine/physics/detail/ShapePlacement.h"

namespace Engine {

// Ties a Rigidbody2D to its Box2D body. It is held by unique_ptr, so the raw pointers to it in the
// component and in ColliderRecord::owner stay valid while the list of records grows.
struct BodyRecord {
  Rigidbody2D* component = nullptr;
  b2Body* body = nullptr;
  // The body's pose and its transform's pose when they last agreed; a difference is a move by hand.
  b2Vec2 bodyPosition{0.0f, 0.0f};
  // In radians as Box2D keeps it, whereas transformAngle is in degrees.
  float bodyAngle = 0.0f;
  Vec2 transformPosition{0.0f};
  float transformAngle = 0.0f;
};

// One collider in the world. Its fixtures sit either on the owner's body or on staticBody. Their
// user data holds this record's address, so the record must stay where it is as long as they
// exist.
struct ColliderRecord {
  // Fresh for each AddCollider, so a collider that is disabled and enabled again forms new pairs
  // and enters anew.
  uint32_t id = 0;
  Collider2D* component = nullptr;
  // Lets a waiting report find out that the object is gone without keeping it alive.
  std::weak_ptr<Object> object;
  BodyRecord* owner = nullptr;  // nullptr: carried by staticBody
  b2Body* staticBody = nullptr;
  std::vector<b2Fixture*> fixtures;
  detail::ShapePlacement placement;  // what the fixtures were built for
  // Pose, angle in degrees, at which staticBody was last placed. It has no meaning while an owner
  // carries the collider.
  Vec2 staticPosition{0.0f};
  float staticAngle = 0.0f;
  int layer = 0;  // what the fixtures were filtered for
};

namespace {

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

// Box2D 2.4 offers the user data of a fixture only through a non-const accessor.
ColliderRecord& RecordOf(const b2Fixture& fixture) {
  return *reinterpret_cast<ColliderRecord*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

// Gives the same key whichever side comes first: ids 7 and 3, in either order, put 3 in the upper
// 32 bits and 7 in the lower.
uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

b2BodyType ToB2(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    case RigidbodyType2D::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

struct Pose {
  Vec2 position;
  float angle;  // degrees
};

// Leaves z out, so WriteBack has to put the transform's own z back when it writes a position.
Pose PoseOf(const Transform& t) {
  const Vec3 p = t.position();
  return {{p.x, p.y}, Mathf::EulerZ(t.rotation())};
}

}  // namespace

float PhysicsWorld::ClampedLength(float distance) {
  return distance > 0.0f ? std::min(distance, PhysicsWorld::kMaxCastDistance) : 0.0f;
}

namespace {

// Bodies resting against one that jumped do not notice by themselves.
void WakeTouching(b2Body& body) {
  if (body.GetType() != b2_staticBody) body.SetAwake(true);
  for (b2ContactEdge* edge = body.GetContactList(); edge; edge = edge->next) edge->other->SetAwake(true);
}

// Box2D updates no contact between a static fixture and a sleeping body, so a static collider built or moved onto
// a body at rest would never be found touching it: wake every body within the fixtures' new bounds.
void WakeOverlapping(b2World& world, const std::vector<b2Fixture*>& fixtures) {
  detail::AabbQueryAdapter wake([](b2Fixture* other) {
    if (other->GetBody()->GetType() != b2_staticBody) other->GetBody()->SetAwake(true);
    return true;
  });
  for (const b2Fixture* fixture : fixtures) {
    // A Box2D chain shape has one child per segment, each with bounds of its own.
    for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
      world.QueryAABB(&wake, fixture->GetAABB(child));
    }
  }
}

}  // namespace

// Owns the Box2D world and what has to last from one step to the next, and serves that world as
// contact listener and filter.
struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
  // Two colliders touching through one or more fixtures. Check the weak pointers before using a or
  // b, since a handler may destroy either side.
  struct Pair {
    uint64_t key = 0;
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    std::weak_ptr<Object> objectA, objectB;
    // Id of side a, by which Dispatch tells whether a Contact lists the two sides in the same
    // order.
    uint32_t idA = 0;
    bool trigger = false;
  };
  // A touching contact as it began: before the solver changed the velocities.
  struct Contact {
    uint64_t key = 0;
    uint32_t idA = 0;
    b2Vec2 point, normal, velocityA, velocityB;  // normal from A to B
  };
  enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
  struct Report {
    Kind kind;
    Pair pair;
    Contact contact;
    // The side whose collider left the world hears of it though its object is no longer active.
    const Collider2D* leaving = nullptr;
    // A contact that began and ended within the step (a bounce): reported, though the pair no longer touches.
    bool parted = false;
  };
  // A contact that began during the step, with its pair.
  struct Begun {
    Pair pair;
    Contact contact;
  };

  explicit Impl(Scene& s) : scene(s), world(b2Vec2(0.0f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    // All bits set, so at first each layer meets all layers, itself included.
    layerCollisions.fill(~0u);
  }

  Scene& scene;
  b2World world;
  bool queriesHitTriggers = true;
  Layers layers;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::vector<std::unique_ptr<ColliderRecord>> colliders;
  uint32_t nextId = 1;
  // The pair key sets take their nodes from a pool that keeps them, so that a step does not allocate.
  std::pmr::unsynchronized_pool_resource keyNodes;
  std::vector<Pair> pairs;  // touching pairs after the last step, in contact order
  std::pmr::unordered_set<uint64_t> pairKeys{&keyNodes};
  std::vector<Begun> begun;  // filled inside the step, read after it
  std::array<uint32_t, LayerMask::kLayerCount> layerCollisions;  // bit b of row a: layers a and b meet
  std::set<std::pair<const Collider2D*, const Collider2D*>> ignoredPairs;  // the lower address first
  // Scratch of CollectReports, kept to spare allocations every step.
  std::vector<Pair> current;
  // Must draw on the same pool as pairKeys: swapping pmr containers whose allocators differ is
  // undefined.
  std::pmr::unordered_set<uint64_t> currentKeys{&keyNodes};
  std::vector<Report> reports;  // of the last step: exits, then enters, then stays
  std::vector<Report> enters;
  std::vector<Report> stays;

  // Inside b2World::Step: record only, never call out.
  void BeginContact(b2Contact* contact) override {
    // Sensors are left out because only collisions need the velocities before impact and a trace
    // of a short bounce; trigger pairs are read from the contact list after the step.
    if (contact->IsTouching() && !contact->GetFixtureA()->IsSensor() && !contact->GetFixtureB()->IsSensor()) {
      const ColliderRecord& a = RecordOf(*contact->GetFixtureA());
      const ColliderRecord& b = RecordOf(*contact->GetFixtureB());
      begun.push_back({{PairKey(a.id, b.id), a.component, b.component, a.object, b.object, a.id, false},
                       Describe(*contact)});
    }
  }

  // std::less gives a total order even for pointers into unrelated objects, which a plain < does
  // not promise.
  static std::pair<const Collider2D*, const Collider2D*> Ordered(const Collider2D* a, const Collider2D* b) {
    return std::less<>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
  }

  // The shift binds before the &, so this reads bit b of row a. Both layers must be within 0..31.
  bool LayersMeet(int a, int b) const { return (layerCollisions[static_cast<size_t>(a)] >> b & 1u) != 0; }

  // Box2D asks before it makes a contact and again after Refilter.
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
    const ColliderRecord& a = RecordOf(*fixtureA);
    const ColliderRecord& b = RecordOf(*fixtureB);
    // Uses the layer stored in the record, not the object's present one, so a layer change affects
    // contacts only once Refilter or Build has stored it.
    return LayersMeet(a.layer, b.layer) && !ignoredPairs.contains(Ordered(a.component, b.component));
  }

  // Makes Box2D ask again for every contact of the collider, ending those that may no longer be and finding
  // those that may now be; bodies at rest are woken so the new ones are seen.
  void Refilter(ColliderRecord& record) {
    // Has to be stored first, since ShouldCollide reads it when Box2D asks again.
    record.layer = record.component->object().layer();
    for (b2Fixture* fixture : record.fixtures) fixture->Refilter();
    if (record.owner) {
      record.owner->body->SetAwake(true);
    } else {
      WakeOverlapping(world, record.fixtures);
    }
  }

  static Contact Describe(b2Contact& contact) {
    b2WorldManifold manifold;
    contact.GetWorldManifold(&manifold);
    // Held at 1 or more so the mean cannot divide by zero. Two points at x 0 and 2 give a contact
    // point at x 1.
    const int count = std::max(1, contact.GetManifold()->pointCount);
    b2Vec2 point(0.0f, 0.0f);
    for (int i = 0; i < count; ++i) point += manifold.points[i];
    point *= 1.0f / static_cast<float>(count);
    const ColliderRecord& a = RecordOf(*contact.GetFixtureA());
    const ColliderRecord& b = RecordOf(*contact.GetFixtureB());
    return {PairKey(a.id, b.id), a.id, point, manifold.normal,
            contact.GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(point),
            contact.GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(point)};
  }

  bool Sees(const b2Fixture& fixture, LayerMask mask) const {
    if (fixture.IsSensor() && !queriesHitTriggers) return false;
    // Asks the object for its layer directly, so queries follow a layer change at once while
    // contacts wait for the next sync.
    return mask.Contains(RecordOf(fixture).component->object().layer());
  }

  // Starts at the collider's own object and climbs. A Rigidbody2D without a record is passed over,
  // so the collider may ride on one further up or, with none found, become static.
  BodyRecord* FindOwner(const Collider2D& collider) const {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
      const Rigidbody2D* body = t->object().GetComponent<Rigidbody2D>();
      if (body && body->record_) return body->record_;
    }
    return nullptr;
  }

  // --- bodies --------------------------------------------------------------------------------------------------

  void ApplyMass(BodyRecord& record) {
    b2Body& body = *record.body;
    if (body.GetType() != b2_dynamicBody) return;
    // Starts again from the fixtures' own mass data; otherwise the scaling would build on the
    // result of an earlier call.
    body.ResetMassData();
    b2MassData data;
    body.GetMassData(&data);
    // Keep the shapes: scale the density so the mass is the body's own.
    const float factor = data.mass > 0.0f ? record.component->mass() / data.mass : 0.0f;
    data.mass = record.component->mass();
    // If the fixtures give mass 2 and inertia 4 and the component's mass is 6, the factor is 3 and
    // the inertia becomes 12. The centre of mass stays where the fixtures put it.
    data.I *= factor;
    body.SetMassData(&data);
  }

  void ApplySettings(BodyRecord& record) {
    const Rigidbody2D& rb = *record.component;
    b2Body& body = *record.body;
    body.SetType(ToB2(rb.bodyType()));
    body.SetGravityScale(rb.gravityScale());
    body.SetFixedRotation(rb.freezeRotation());
    body.SetBullet(rb.collisionDetection() == CollisionDetectionMode2D::Continuous);
    // Comes last because SetType and SetFixedRotation make Box2D work the mass out from the
    // fixtures again when they change something.
    ApplyMass(record);
  }

  // Reads the transform back instead of reusing the pose just written: converting through radians
  // and a quaternion rounds, and SyncBody would take the tiny difference for a move by hand.
  void NoteAgreement(BodyRecord& record) {
    record.bodyPosition = record.body->GetPosition();
    record.bodyAngle = record.body->GetAngle();
    const Pose pose = PoseOf(record.component->transform());
    record.transformPosition = pose.position;
    record.transformAngle = pose.angle;
  }

  void SyncBody(BodyRecord& record) {
    const Pose pose = PoseOf(record.component->transform());
    // Exact comparison works here because the noted values came from the same PoseOf, which gives
    // them again for a transform left alone.
    if (pose.position == record.transformPosition && pose.angle == record.transformAngle) return;
    // Only the pose jumps; Box2D leaves the body's velocity as it was.
    record.body->SetTransform(ToB2(pose.position), pose.angle * Mathf::Deg2Rad);
    WakeTouching(*record.body);
    NoteAgreement(record);
  }

  void WriteBack(BodyRecord& record) {
    const b2Body& body = *record.body;
    // The solver does not move static bodies, so there is nothing to carry back.
    if (body.GetType() == b2_staticBody) return;
    const b2Vec2 p = body.GetPosition();
    const float angle = body.GetAngle();
    if (p == record.bodyPosition && angle == record.bodyAngle) return;
    Transform& t = record.component->transform();
    t.SetPosition({p.x, p.y, t.position().z});
    // A body that merely slid keeps its transform's full rotation; FromEulerZ would drop any tilt
    // out of the plane.
    if (angle != record.bodyAngle) t.SetRotation(Mathf::FromEulerZ(angle * Mathf::Rad2Deg));
    NoteAgreement(record);
  }

  // --- colliders -----------------------------------------------------------------------------------------------

  void DestroyFixtures(ColliderRecord& record) {
    if (record.staticBody) {
      // Box2D destroys a body's fixtures along with it, so they need no removal of their own.
      world.DestroyBody(record.staticBody);
      record.staticBody = nullptr;
    } else if (record.owner) {
      for (b2Fixture* fixture : record.fixtures) record.owner->body->DestroyFixture(fixture);
      // The owner's mass now has to be spread over the fixtures that are left.
      ApplyMass(*record.owner);
    }
    record.fixtures.clear();
    record.owner = nullptr;
  }

  // Makes the collider's fixtures anew, on the owner's body or on a static one of its own. The
  // record and its id stay, so a pair that touches before and after a rebuild is not reported as
  // entering again.
  void Build(ColliderRecord& record, BodyRecord* owner) {
    DestroyFixtures(record);
    Collider2D& collider = *record.component;
    record.owner = owner;
    b2Body* body = nullptr;
    if (owner) {
      record.placement = detail::PlacementIn(collider.transform(), owner->component->transform());
      body = owner->body;
    } else {
      // Measured against its own transform, so a static collider that only moves can have its body
      // shifted by SyncCollider instead of being rebuilt.
      record.placement = detail::PlacementIn(collider.transform(), collider.transform());
      const Pose pose = PoseOf(collider.transform());
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = ToB2(pose.position);
      def.angle = pose.angle * Mathf::Deg2Rad;
      record.staticBody = world.CreateBody(&def);
      record.staticPosition = pose.position;
      record.staticAngle = pose.angle;
      body = record.staticBody;
    }
    // Noted for ShouldCollide, which Box2D asks as soon as it pairs the new fixtures with others.
    record.layer = collider.object().layer();
    detail::FixtureBuilder builder(*body, collider, record.placement, reinterpret_cast<uintptr_t>(&record),
                                   record.fixtures);
    collider.BuildShapes(builder);
    if (owner) {
      ApplyMass(*owner);
      owner->body->SetAwake(true);
    } else {
      WakeOverlapping(world, record.fixtures);
    }
  }

  // Brings one collider up to date with the scene: first its layer, then its owner and placement,
  // and for a static collider its pose. Only a new owner or placement costs a rebuild.
  void SyncCollider(ColliderRecord& record) {
    const Collider2D& collider = *record.component;
    if (collider.object().layer() != record.layer) Refilter(record);
    BodyRecord* owner = FindOwner(collider);
    const Transform& frame = owner ? owner->component->transform() : collider.transform();
    if (owner != record.owner || detail::PlacementIn(collider.transform(), frame) != record.placement) {
      Build(record, owner);
      return;
    }
    // An owned collider moves with its body, which SyncBody places.
    if (owner) return;
    const Pose pose = PoseOf(collider.transform());
    if (pose.position == record.staticPosition && pose.angle == record.staticAngle) return;
    record.staticBody->SetTransform(ToB2(pose.position), pose.angle * Mathf::Deg2Rad);
    record.staticPosition = pose.position;
    record.staticAngle = pose.angle;
    WakeTouching(*record.staticBody);  // what it leaves
    WakeOverlapping(world, record.fixtures);  // what it comes onto
  }

  // Takes the collider out of the world; returns the exits its touching triggers owe.
  std::vector<Report> Detach(Collider2D& collider) {
    ColliderRecord* record = collider.record_;
    std::vector<Report> exits;
    if (!record) return exits;
    // Fixtures go while the record they point to still exists; the erase below frees it.
    DestroyFixtures(*record);
    collider.record_ = nullptr;
    std::erase_if(colliders, [record](const auto& r) { return r.get() == record; });
    std::erase_if(pairs, [&](const Pair& pair) {
      const bool involved = pair.a == &collider || pair.b == &collider;
      if (involved) {
        // Also makes StillHolds refuse enter and stay reports of this pair that wait in a dispatch
        // already under way, bounces excepted.
        pairKeys.erase(pair.key);
        // Naming the leaving collider lets Dispatch reach its object even if that is already
        // inactive. Collisions have no exit report, so they are dropped silently.
        if (pair.trigger) exits.push_back({Kind::TriggerExit, pair, {}, &collider});
      }
      return involved;
    });
    return exits;
  }

  // --- reports -------------------------------------------------------------------------------------------------

  // Fills `reports`.
  void CollectReports() {
    // Compares the pairs touching now with those noted after the last step: a new key is an enter,
    // a missing trigger key an exit, and a trigger key present now a stay.
    current.clear();
    currentKeys.clear();
    // Exits go straight into the result; enters and stays wait in lists of their own and are
    // appended at the end, which gives the order of the reports.
    std::vector<Report>& exits = reports;
    exits.clear();
    enters.clear();
    stays.clear();
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext()) {
      if (!contact->IsTouching()) continue;
      const ColliderRecord& a = RecordOf(*contact->GetFixtureA());
      const ColliderRecord& b = RecordOf(*contact->GetFixtureB());
      const uint64_t key = PairKey(a.id, b.id);
      // Two colliders may touch through several fixtures; the first contact in the list stands for
      // the pair and the others are skipped.
      if (!currentKeys.insert(key).second) continue;
      const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
      current.push_back({key, a.component, b.component, a.object, b.object, a.id, trigger});
      const Pair& pair = current.back();
      if (!pairKeys.contains(key)) {
        enters.push_back({trigger ? Kind::TriggerEnter : Kind::CollisionEnter, pair,
                          trigger ? Contact{} : BegunContact(*contact, key), nullptr});
      }
      // Not tied to the enter above, so a trigger pair gets its first stay in the same step as its
      // enter.
      if (trigger) stays.push_back({Kind::TriggerStay, pair, {}, nullptr});
    }
    // A bounce within the step touched and parted again before the reports: it is a collision all the same.
    for (const Begun& contact : begun) {
      // Pairs still touching were handled above, and pairs known from the last step are no news.
      // Several bounces of one pair in a step give a single report.
      if (currentKeys.contains(contact.pair.key) || pairKeys.contains(contact.pair.key)) continue;
      const bool reported = std::any_of(enters.begin(), enters.end(), [&](const Report& r) {
        return r.parted && r.pair.key == contact.pair.key;
      });
      if (!reported) enters.push_back({Kind::CollisionEnter, contact.pair, contact.contact, nullptr, true});
    }
    for (const Pair& pair : pairs) {
      if (pair.trigger && !currentKeys.contains(pair.key)) exits.push_back({Kind::TriggerExit, pair, {}, nullptr});
    }
    // Done before any dispatch because StillHolds asks pairKeys about the present state. Swapping
    // also keeps the storage of both lists for the next step.
    pairs.swap(current);
    pairKeys.swap(currentKeys);
    exits.insert(exits.end(), enters.begin(), enters.end());
    exits.insert(exits.end(), stays.begin(), stays.end());
  }

  // Prefers what was recorded inside the step, since the solver has changed the velocities by now;
  // Describe can only read the present ones.
  Contact BegunContact(b2Contact& contact, uint64_t key) const {
    const auto it = std::find_if(begun.begin(), begun.end(), [key](const Begun& b) { return b.pair.key == key; });
    return it != begun.end() ? it->contact : Describe(contact);
  }

  bool StillHolds(const Report& report) const {
    const auto a = report.pair.objectA.lock();
    const auto b = report.pair.objectB.lock();
    // The locks are tested first, so a and b are read only once both objects are known to exist.
    if (!a || !b || !a->alive() || !b->alive() || !report.pair.a->alive() || !report.pair.b->alive()) return false;
    // Exits and bounces concern pairs that no longer touch, so pairKeys cannot speak for them.
    return report.kind == Kind::TriggerExit || report.parted || pairKeys.contains(report.pair.key);
  }

  void Dispatch(const Report& report) {
    for (int side = 0; side < 2; ++side) {
      Collider2D& self = side == 0 ? *report.pair.a : *report.pair.b;
      Collider2D& other = side == 0 ? *report.pair.b : *report.pair.a;
      Collision2D collision;
      if (report.kind == Kind::CollisionEnter) {
        const Contact& c = report.contact;
        // The contact may list the sides the other way round from the pair. With pair.idA 3 and
        // c.idA 7, side 0 is collider 3, the contact's B: selfIsA is false and the normal, running
        // from A to B, already points towards self.
        const bool selfIsA = (side == 0) == (c.idA == report.pair.idA);
        collision = {&other,   &self, other.attachedRigidbody(), self.attachedRigidbody(), FromB2(c.point),
                     FromB2(selfIsA ? -c.normal : c.normal),
                     FromB2(selfIsA ? c.velocityB - c.velocityA : c.velocityA - c.velocityB)};
      }
      // To the components of the collider's object and, when it differs, of its body's object.
      Object* receivers[2] = {&self.object(), nullptr};
      if (const Rigidbody2D* body = self.attachedRigidbody(); body && &body->object() != receivers[0]) {
        receivers[1] = &body->object();
      }
      const bool leaving = report.leaving == &self;
      for (Object* receiver : receivers) {
        if (!receiver) continue;
        // The components it has now: a handler may add more (never remove one), which wait for the next report.
        const size_t count = receiver->components().size();
        for (size_t i = 0; i < count; ++i) {
          // Earlier handlers may have deactivated, disabled or separated either side.
          if (!StillHolds(report)) return;
          // Skips just this receiver; the body's object and the other side may still be told. The
          // leaving side is exempt because its object may already be inactive.
          if (!leaving && !receiver->activeInHierarchy()) break;
          Component& component = *receiver->components()[i];
          if (component.alive()) Call(report.kind, component, other, collision);
        }
      }
    }
  }

  static void Call(Kind kind, Component& component, Collider2D& other, const Collision2D& collision) {
    switch (kind) {
      case Kind::TriggerEnter:
        component.OnTriggerEnter2D(other);
        break;
      case Kind::TriggerStay:
        component.OnTriggerStay2D(other);
        break;
      case Kind::TriggerExit:
        component.OnTriggerExit2D(other);
        break;
      case Kind::CollisionEnter:
        component.OnCollisionEnter2D(collision);
        break;
    }
  }

  // A handler that disables a collider starts a nested dispatch over a list of its own, so the
  // list walked here is left alone.
  void DispatchAll(const std::vector<Report>& reports) {
    for (const Report& report : reports) Dispatch(report);
  }
};

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components outliving the world must not point into it.
  for (const auto& record : impl_->colliders) record->component->record_ = nullptr;
  for (const auto& record : impl_->bodies) record->component->record_ = nullptr;
}

Vec2 PhysicsWorld::gravity() const { return FromB2(impl_->world.GetGravity()); }
void PhysicsWorld::SetGravity(Vec2 gravity) { impl_->world.SetGravity(ToB2(gravity)); }
bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }
Layers& PhysicsWorld::layers() { return impl_->layers; }
const Layers& PhysicsWorld::layers() const { return impl_->layers; }

namespace {
bool ValidLayer(int layer) { return layer >= 0 && layer < LayerMask::kLayerCount; }
}  // namespace

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // A layer outside 0..31 counts as not ignored.
  return ValidLayer(a) && ValidLayer(b) && !impl_->LayersMeet(a, b);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The early return for an unchanged setting is what makes the toggling below right: XOR may run
  // only when the bit has to flip.
  if (!ValidLayer(a) || !ValidLayer(b) || GetIgnoreLayerCollision(a, b) == ignore) return;
  auto& rows = impl_->layerCollisions;
  rows[static_cast<size_t>(a)] ^= 1u << b;
  // For a layer against itself both lines would flip the same bit, and the second would undo the
  // first.
  if (a != b) rows[static_cast<size_t>(b)] ^= 1u << a;
  for (const auto& record : impl_->colliders) {
    if (record->layer == a || record->layer == b) impl_->Refilter(*record);
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) const {
  return impl_->ignoredPairs.contains(Impl::Ordered(&a, &b));
}

void PhysicsWorld::IgnoreCollision(const Collider2D& a, const Collider2D& b, bool ignore) {
  if (&a == &b || GetIgnoreCollision(a, b) == ignore) return;
  if (ignore) {
    impl_->ignoredPairs.insert(Impl::Ordered(&a, &b));
  } else {
    impl_->ignoredPairs.erase(Impl::Ordered(&a, &b));
  }
  for (const Collider2D* side : {&a, &b}) {
    // A collider outside the world has no contacts to ask about; the stored pair takes effect once
    // it is added.
    if (side->record_) impl_->Refilter(*side->record_);
  }
}

void PhysicsWorld::ForgetCollider(const Collider2D& collider) {
  std::erase_if(impl_->ignoredPairs,
                [&](const auto& pair) { return pair.first == &collider || pair.second == &collider; });
}

// The order matters: transform changes go in before the simulation, poses are written back before
// the reports so handlers see the new ones, and handlers run last because they may add or remove
// bodies and colliders.
void PhysicsWorld::Step(float dt) {
  SyncTransforms();
  // Cleared once for both world steps below, so contacts begun in either are kept for
  // CollectReports.
  impl_->begun.clear();
  impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
  // Box2D updates contacts before it moves bodies; a step of no time updates them at the new positions, so an
  // overlap is reported in the step that made it.
  impl_->world.Step(0.0f, kVelocityIterations, kPositionIterations);
  for (const auto& record : impl_->bodies) impl_->WriteBack(*record);
  impl_->CollectReports();
  impl_->DispatchAll(impl_->reports);
}

void PhysicsWorld::SyncTransforms() {
  for (const auto& record : impl_->bodies) impl_->SyncBody(*record);
  // SyncCollider may rebuild fixtures but adds and drops no records, so walking the list stays
  // valid.
  for (const auto& record : impl_->colliders) impl_->SyncCollider(*record);
}

// --- queries -------------------------------------------------------------------------------------------------

namespace {

template <class F>
void QueryAabb(const b2World& world, const b2AABB& box, F&& f) {
  detail::AabbQueryAdapter adapter(std::forward<F>(f));
  world.QueryAABB(&adapter, box);
}

// A segment from (0, 0) to (3, -1) with margin 0.5 gives a box from (-0.5, -1.5) to (3.5, 0.5).
// Equal ends give a square around the point.
b2AABB AroundSegment(b2Vec2 a, b2Vec2 b, float margin) {
  b2AABB box;
  box.lowerBound = b2Min(a, b) - b2Vec2(margin, margin);
  box.upperBound = b2Max(a, b) + b2Vec2(margin, margin);
  return box;
}

// There is no surface point to report, so the origin stands in for it at distance 0 and the normal
// faces back along the cast; it is zero when the direction is.
RaycastHit2D StartedInside(Collider2D* collider, Vec2 origin, Vec2 direction) {
  return {collider, origin, -direction, origin, 0.0f, 0.0f};
}

void AddOnce(std::vector<Collider2D*>& out, Collider2D* collider) {
  if (std::find(out.begin(), out.end(), collider) == out.end()) out.push_back(collider);
}

}  // namespace

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) const {
  const Vec2 dir = Mathf::Normalize(direction);
  Collider2D* inside = nullptr;
  // Box2D's ray cast does not report a convex shape that holds the ray's start, so such shapes are
  // looked for first, in a small box around the origin.
  QueryAabb(impl_->world, AroundSegment(ToB2(origin), ToB2(origin), b2_linearSlop), [&](b2Fixture* fixture) {
    if (impl_->Sees(*fixture, mask) && fixture->TestPoint(ToB2(origin))) inside = RecordOf(*fixture).component;
    // Returning false ends the query once a collider is found.
    return inside == nullptr;
  });
  // Comes before the length check, so an origin inside a collider is a hit even with no distance
  // or direction.
  if (inside) return StartedInside(inside, origin, dir);
  const float length = ClampedLength(distance);
  if (length <= 0.0f || dir == Vec2(0.0f)) return {};
  RaycastHit2D best;
  detail::RayCastAdapter callback([&](b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) {
    // To Box2D, -1 means to ignore this fixture and carry on.
    if (!impl_->Sees(*fixture, mask)) return -1.0f;
    best = {RecordOf(*fixture).component, FromB2(point), FromB2(normal), FromB2(point), fraction * length, fraction};
    // Cuts the ray short at this hit, so later calls can only be as near or nearer and best may
    // simply be overwritten.
    return fraction;
  });
  impl_->world.RayCast(&callback, ToB2(origin), ToB2(origin + dir * length));
  return best;
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                    LayerMask mask) const {
  const Vec2 dir = Mathf::Normalize(direction);
  const float length = ClampedLength(distance);
  detail::RayHitList hits(origin, dir, length);
  QueryAabb(impl_->world, AroundSegment(ToB2(origin), ToB2(origin), b2_linearSlop), [&](b2Fixture* fixture) {
    if (impl_->Sees(*fixture, mask) && fixture->TestPoint(ToB2(origin))) hits.AddInside(RecordOf(*fixture).component);
    return true;
  });
  if (length > 0.0f && dir != Vec2(0.0f)) {
    detail::RayCastAdapter callback([&](b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) {
      if (!impl_->Sees(*fixture, mask)) return -1.0f;
      hits.AddHit(RecordOf(*fixture).component, point, normal, fraction);
      return 1.0f;
    });
    impl_->world.RayCast(&callback, ToB2(origin), ToB2(origin + dir * length));
  }
  return hits.Take();
}

RayBatch PhysicsWorld::RaysWithin(Vec2 corner, Vec2 otherCorner, LayerMask mask) const {
  RayBatch batch(*this, glm::min(corner, otherCorner), glm::max(corner, otherCorner), mask);
  QueryAabb(impl_->world, AroundSegment(ToB2(batch.min_), ToB2(batch.max_), b2_linearSlop), [&](b2Fixture* fixture) {
    const bool known = std::any_of(batch.candidates_.begin(), batch.candidates_.end(),
                                   [&](const RayBatch::Candidate& c) { return c.fixture == fixture; });
    if (!known && impl_->Sees(*fixture, mask)) batch.candidates_.push_back({fixture, RecordOf(*fixture).component});
    return true;
  });
  return batch;
}

RaycastHit2D PhysicsWorld::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                      LayerMask mask) const {
  const Vec2 dir = Mathf::Normalize(direction);
  const float length = dir == Vec2(0.0f) ? 0.0f : ClampedLength(distance);
  const float r = std::max(0.0f, radius);
  b2CircleShape circle;
  circle.m_radius = r;
  const b2Transform start(ToB2(origin), b2Rot(0.0f));
  RaycastHit2D best;
  // The box covers the whole sweep, so one query finds the fixtures near the start as well as
  // those further along.
  QueryAabb(impl_->world, AroundSegment(ToB2(origin), ToB2(origin + dir * length), r + b2_linearSlop),
            [&](b2Fixture* fixture) {
              if (!impl_->Sees(*fixture, mask)) return true;
              Collider2D* collider = RecordOf(*fixture).component;
              if (detail::Overlaps(circle, start, *fixture)) {
                // An overlap at the start beats a swept hit found earlier, and nothing can be
                // nearer, so the query ends.
                best = StartedInside(collider, origin, dir);
                return false;
              }
              detail::SweepHit hit;
              // Later fixtures are swept only as far as the best hit so far, since a farther one
              // is of no use.
              const float reach = best ? best.distance : length;
              if (length > 0.0f && detail::SweepCircle(*fixture, ToB2(origin), ToB2(dir), reach, r, &hit)) {
                // With length 10 and a hit distance of 4, the circle's centre ends 4 along the
                // direction and the fraction is 0.4. length is above 0 here, so the division
                // holds.
                best = {collider, FromB2(hit.point), FromB2(hit.normal), origin + dir * hit.distance, hit.distance,
                        hit.distance / length};
              }
              return true;
            });
  return best;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, LayerMask mask) const {
  b2CircleShape circle;
  circle.m_radius = std::max(0.0f, radius);
  const b2Transform xf(ToB2(center), b2Rot(0.0f));
  std::vector<Collider2D*> out;
  // The query picks candidates by their bounds; detail::Overlaps then decides on the shapes
  // themselves.
  QueryAabb(impl_->world, AroundSegment(ToB2(center), ToB2(center), circle.m_radius + b2_linearSlop),
            [&](b2Fixture* fixture) {
              if (impl_->Sees(*fixture, mask) && detail::Overlaps(circle, xf, *fixture)) {
                AddOnce(out, RecordOf(*fixture).component);
              }
              return true;
            });
  return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees,
                                                     LayerMask mask) const {
  b2PolygonShape box;
  // SetAsBox takes half extents, and fabs lets a negative size count like a positive one.
  box.SetAsBox(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f);
  const b2Transform xf(ToB2(center), b2Rot(angleDegrees * Mathf::Deg2Rad));
  b2AABB bounds;
  // Bounds of the turned box: a square of side 2 turned by 45 degrees is searched about 2.83 wide
  // and high.
  box.ComputeAABB(&bounds, xf, 0);
  std::vector<Collider2D*> out;
  QueryAabb(impl_->world, bounds, [&](b2Fixture* fixture) {
    if (impl_->Sees(*fixture, mask) && detail::Overlaps(box, xf, *fixture)) AddOnce(out, RecordOf(*fixture).component);
    return true;
  });
  return out;
}

// --- component plumbing --------------------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider2D& collider) {
  if (collider.record_) return;
  auto record = std::make_unique<ColliderRecord>();
  record->id = impl_->nextId++;
  record->component = &collider;
  record->object = collider.object().weak_from_this();
  collider.record_ = record.get();
  impl_->Build(*record, impl_->FindOwner(collider));
  // Moving the unique_ptr leaves the record at its address, which the fixtures and the component
  // already hold.
  impl_->colliders.push_back(std::move(record));
}

// The collider is out of the world before a handler runs, so a handler that removes it again finds
// no record and nothing is sent twice.
void PhysicsWorld::RemoveCollider(Collider2D& collider) { impl_->DispatchAll(impl_->Detach(collider)); }

void PhysicsWorld::RebuildCollider(Collider2D& collider) {
  if (collider.record_) impl_->Build(*collider.record_, impl_->FindOwner(collider));
}

Rigidbody2D* PhysicsWorld::OwnerOf(const Collider2D& collider) const {
  // Null both for a collider outside the world and for a static one.
  return collider.record_ && collider.record_->owner ? collider.record_->owner->component : nullptr;
}

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
  if (rb.record_) return;
  auto record = std::make_unique<BodyRecord>();
  record->component = &rb;
  const Pose pose = PoseOf(rb.transform());
  b2BodyDef def;
  def.type = ToB2(rb.bodyType());
  def.position = ToB2(pose.position);
  def.angle = pose.angle * Mathf::Deg2Rad;
  // The component holds its velocities while outside the world, and RemoveBody stores them there,
  // so motion carries over when the body is added again.
  def.linearVelocity = ToB2(rb.velocity_);
  def.angularVelocity = rb.angularVelocity_ * Mathf::Deg2Rad;
  record->body = impl_->world.CreateBody(&def);
  // Must be set before the colliders are synced below, since FindOwner accepts only bodies that
  // have a record.
  rb.record_ = record.get();
  impl_->ApplySettings(*record);
  impl_->NoteAgreement(*record);
  // Colliders below it now ride on it.
  for (const auto& collider : impl_->colliders) {
    if (collider->component->transform().IsChildOf(rb.transform())) impl_->SyncCollider(*collider);
  }
  impl_->bodies.push_back(std::move(record));
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
  BodyRecord* record = rb.record_;
  if (!record) return;
  rb.velocity_ = FromB2(record->body->GetLinearVelocity());
  rb.angularVelocity_ = record->body->GetAngularVelocity() * Mathf::Rad2Deg;
  // Cleared before the riders look for a new owner, so that FindOwner passes this body over.
  rb.record_ = nullptr;
  // Gathered first because Detach erases from the list walked here.
  std::vector<Collider2D*> riders;
  for (const auto& collider : impl_->colliders) {
    if (collider->owner == record) riders.push_back(collider->component);
  }
  std::vector<Impl::Report> exits;
  for (Collider2D* rider : riders) {
    // Riders still active go to the next body up or become static; the others leave the world, and
    // their trigger exits are kept for later.
    if (rider->isActiveAndEnabled()) {
      impl_->Build(*rider->record_, impl_->FindOwner(*rider));
    } else {
      std::vector<Impl::Report> more = impl_->Detach(*rider);
      exits.insert(exits.end(), more.begin(), more.end());
    }
  }
  // Only now is the body free of riders: DestroyFixtures needed it, and the record, to take their
  // fixtures off.
  impl_->world.DestroyBody(record->body);
  std::erase_if(impl_->bodies, [record](const auto& r) { return r.get() == record; });
  // Handlers run once nothing refers to the removed record any more.
  impl_->DispatchAll(exits);
}

// From here to the end rb.record_ is used without a check, so the body must be in the world.
void PhysicsWorld::ApplyBodySettings(Rigidbody2D& rb) { impl_->ApplySettings(*rb.record_); }

Vec2 PhysicsWorld::VelocityOf(const Rigidbody2D& rb) const { return FromB2(rb.record_->body->GetLinearVelocity()); }

void PhysicsWorld::SetVelocityOf(Rigidbody2D& rb, Vec2 velocity) {
  rb.record_->body->SetLinearVelocity(ToB2(velocity));
}

float PhysicsWorld::AngularVelocityOf(const Rigidbody2D& rb) const {
  return rb.record_->body->GetAngularVelocity() * Mathf::Rad2Deg;
}

void PhysicsWorld::SetAngularVelocityOf(Rigidbody2D& rb, float degreesPerSecond) {
  // Box2D would still turn a body of fixed rotation by a spin given to it.
  rb.record_->body->SetAngularVelocity(rb.freezeRotation() ? 0.0f : degreesPerSecond * Mathf::Deg2Rad);
}

Vec2 PhysicsWorld::PositionOf(const Rigidbody2D& rb) const { return FromB2(rb.record_->body->GetPosition()); }

// Carries the transform's pose to the body at once instead of at the next sync.
void PhysicsWorld::TeleportBody(Rigidbody2D& rb) { impl_->SyncBody(*rb.record_); }

bool PhysicsWorld::IsAwake(const Rigidbody2D& rb) const { return rb.record_->body->IsAwake(); }

void PhysicsWorld::ApplyForce(Rigidbody2D& rb, Vec2 force, ForceMode2D mode) {
  b2Body& body = *rb.record_->body;
  // An impulse changes the velocity now, a force acts over the next step: 10 on a mass of 2 adds 5
  // as an impulse, but 0.1 as a force over 0.02 seconds. Passing true wakes a sleeping body.
  if (mode == ForceMode2D::Impulse) {
    body.ApplyLinearImpulseToCenter(ToB2(force), true);
  } else {
    body.ApplyForceToCenter(ToB2(force), true);
  }
}

}  // namespace Engine
