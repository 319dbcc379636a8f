/*
 * Moves a ball through a set of fixed boxes in steps of equal length. Advance repeats Step, which
 * asks Touch for the earliest contact among all blocks, moves the ball there and lets Bounce
 * change its velocity, until the step's time is used up. The state goes in and out by value and
 * the flight itself stays unchanged, so one flight can replay any number of states. The blocks
 * must be filled in beforehand, for instance from SolidBlocksOf.
 */
#include "game/combat/BallisticFlight.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"

namespace Orvane {

namespace {

// Bounds the work of a step when the ball is wedged between blocks and keeps meeting contacts that
// use up no time.
constexpr int kContactsPerStep = 4;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The infinite time stands for no touch, so contacts can be compared by time alone, and a null
// block tells that none was found.
struct Contact {
  float time = kInfinity;
  Engine::Vec2 normal{0.0f};
  const BallisticFlight::Block* block = nullptr;
};

// Where the ball, moving by `velocity` from `position`, first touches the grown box within `limit` seconds.
// A ball already inside touches the face it is least deep behind, at once, when it moves into that face.
Contact Touch(const BallisticFlight::Block& block, float radius, Engine::Vec2 position, Engine::Vec2 velocity,
              float limit) {
  const Engine::Vec2 low = block.min - Engine::Vec2(radius);
  const Engine::Vec2 high = block.max + Engine::Vec2(radius);
  Contact contact;
  if (position.x >= low.x && position.x <= high.x && position.y >= low.y && position.y <= high.y) {
    // The depths and the normals share one order (left, right, bottom, top), so the index of the
    // smallest depth also picks the face's normal.
    const float depths[4] = {position.x - low.x, high.x - position.x, position.y - low.y, high.y - position.y};
    const Engine::Vec2 normals[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int face = static_cast<int>(std::min_element(depths, depths + 4) - depths);
    // A ball moving away from the face gets no contact, which lets it leave the block instead of
    // being held there.
    if (glm::dot(velocity, normals[face]) < 0.0f) contact = {0.0f, normals[face], &block};
    return contact;
  }
  // `near` is the latest entry over both axes and `far` the earliest exit; the ball is inside the
  // box only between them. From x = 0 at speed 10 towards a grown box from 2 to 4, x gives 0.2 to
  // 0.4 seconds.
  float near = -kInfinity;
  float far = kInfinity;
  Engine::Vec2 normal(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    // Without motion on this axis the division below would be by zero. The ball must already lie
    // between the two sides, and then the other axis alone decides.
    if (velocity[axis] == 0.0f) {
      if (position[axis] < low[axis] || position[axis] > high[axis]) return contact;
      continue;
    }
    const float a = (low[axis] - position[axis]) / velocity[axis];
    const float b = (high[axis] - position[axis]) / velocity[axis];
    const float enter = std::min(a, b);
    if (enter > near) {
      near = enter;
      normal = Engine::Vec2(0.0f);
      normal[axis] = velocity[axis] > 0.0f ? -1.0f : 1.0f;
    }
    far = std::min(far, std::max(a, b));
  }
  // A negative entry time means the box lies behind the ball. A ball at rest ends here as well, as
  // `near` is still minus infinity.
  if (near < 0.0f || near > far || near > limit) return contact;
  return {near, normal, &block};
}

}  // namespace

std::vector<BallisticFlight::Block> BallisticFlight::SolidBlocksOf(const Engine::Scene& scene) {
  std::vector<Block> blocks;
  for (const Engine::BoxCollider2D* box : scene.FindObjectsOfType<Engine::BoxCollider2D>()) {
    if (!box->enabled() || box->isTrigger() || box->attachedRigidbody()) continue;
    const Engine::Transform& at = box->transform();
    // Starts inside out, so the first corner sets both bounds. A rotated collider ends up as the
    // upright box around its four corners.
    Block block{Engine::Vec2(kInfinity), Engine::Vec2(-kInfinity), box->friction(), box->bounciness()};
    for (const Engine::Vec2 corner : {Engine::Vec2(-0.5f, -0.5f), Engine::Vec2(0.5f, -0.5f),
                                      Engine::Vec2(-0.5f, 0.5f), Engine::Vec2(0.5f, 0.5f)}) {
      const Engine::Vec2 local = box->offset() + corner * box->size();
      const Engine::Vec3 world = at.TransformPoint({local.x, local.y, 0.0f});
      block.min = glm::min(block.min, Engine::Vec2(world));
      block.max = glm::max(block.max, Engine::Vec2(world));
    }
    blocks.push_back(block);
  }
  return blocks;
}

BallisticFlight::State BallisticFlight::Advance(State state, int steps) const {
  for (int i = 0; i < steps; ++i) Step(state, kStep);
  return state;
}

void BallisticFlight::Step(State& state, float dt) const {
  // Velocity changes before position, so gravity already counts in this step: from rest, 0.02 s of
  // -9.81 gives -0.1962 and a move of about -0.0039.
  state.velocity += gravity * dt;
  float left = dt;
  for (int i = 0; i < kContactsPerStep && left > 0.0f; ++i) {
    Contact first;
    for (const Block& block : blocks) {
      const Contact contact = Touch(block, radius, state.position, state.velocity, left);
      if (contact.time < first.time) first = contact;
    }
    if (!first.block) break;
    state.position += state.velocity * first.time;
    left -= first.time;
    Bounce(state, first.normal, *first.block);
  }
  state.position += state.velocity * left;
}

void BallisticFlight::Bounce(State& state, Engine::Vec2 normal, const Block& block) const {
  const float into = glm::dot(state.velocity, normal);
  if (into >= 0.0f) return;
  // The physics engine mixes friction as the geometric mean and restitution as the larger of the two.
  const float mixedFriction = std::sqrt(friction * block.friction);
  const float restitution = -into > kRestitutionThreshold ? std::max(bounciness, block.bounciness) : 0.0f;
  Engine::Vec2 along = state.velocity - normal * into;
  const float sliding = glm::length(along);
  const float impulse = -(1.0f + restitution) * into;
  // Friction can stop the slide but not reverse it, hence the min. With velocity (3, -4), normal
  // (0, 1), mixed friction 0.4 and restitution 0.5, the impulse is 6, friction takes 2.4 off the
  // slide, and the ball leaves with (0.6, 2).
  if (sliding > 0.0f) along *= 1.0f - std::min(sliding, mixedFriction * impulse) / sliding;
  state.velocity = along - normal * (restitution * into);
}

}  // namespace Orvane
