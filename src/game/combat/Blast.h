#pragma once
// Who a blast hurts and how much: the combatants whose "Player" colliders touch the blast circle, each damaged
// once per such collider, with a linear fall-off from the centre to the edge. Walls do not shield: the distance
// is probed along a ray that passes through everything else.
#include <cstdint>
#include <vector>

#include "engine/math/Mathf.h"

namespace Engine {
class PhysicsWorld;
}

namespace Orvane {

class PlayerController;

namespace Blast {

struct Hit {
  PlayerController* combatant = nullptr;
  int damage = 0;
};

/// (1 - distance / radius) x damage, rounded to the nearest integer with halves to the even neighbour.
int Falloff(float distance, float radius, int damage);

/// The hits of a blast at `center`: for each collider overlapping the circle (in the physics engine's order)
/// that is tagged "Player" and carries a combatant on its own object, skipping a combatant whose networked object
/// belongs to `sparedOwner` (an actor number, 0 for the room) unless `allowHurtingSelf`, one still invulnerable
/// or dead, and one whose collider the ray from the centre towards the collider's position does not reach within
/// `radius`.
std::vector<Hit> Hits(const Engine::PhysicsWorld& world, Engine::Vec2 center, float radius, int damage,
                      int32_t sparedOwner, bool allowHurtingSelf);

}  // namespace Blast
}  // namespace Orvane
