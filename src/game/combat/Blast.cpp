/*
 * Gathers the colliders in the blast circle, filters them down to combatants that can be hurt, and
 * measures each one's distance with a ray from the centre to set its damage.
 */
#include "game/combat/Blast.h"

#include "engine/core/Object.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/PlayerController.h"
#include "game/session/NetworkView.h"
#include "game/session/Tags.h"

namespace Orvane::Blast {

// The radius must not be zero. At distance 1 of radius 4, 50 damage gives 37.5, which rounds to
// 38.
int Falloff(float distance, float radius, int damage) {
  return Engine::Mathf::RoundToInt((1.0f - distance / radius) * static_cast<float>(damage));
}

std::vector<Hit> Hits(const Engine::PhysicsWorld& world, Engine::Vec2 center, float radius, int damage,
                      int32_t sparedOwner, bool allowHurtingSelf) {
  std::vector<Hit> hits;
  for (Engine::Collider2D* collider : world.OverlapCircleAll(center, radius)) {
    Engine::Object& struck = collider->object();
    if (!struck.CompareTag(Tags::kPlayer)) continue;
    auto* combatant = struck.GetComponent<PlayerController>();
    if (!combatant) continue;
    const auto* view = struck.GetComponent<NetworkView>();
    // A combatant without a network view has no owner to compare, so it is not spared.
    if (view && view->ownerActor() == sparedOwner && !allowHurtingSelf) continue;
    if (combatant->invulnerable() || combatant->isDead) continue;
    const Engine::Vec3 target = struck.transform().position();
    Engine::Vec2 direction = Engine::Mathf::Normalize(Engine::Vec2(target.x, target.y) - center);
    // A collider centred on the blast: any direction starts inside it.
    if (direction == Engine::Vec2(0.0f)) direction = {1.0f, 0.0f};
    for (const Engine::RaycastHit2D& probe : world.RaycastAll(center, direction, radius)) {
      // The match is by object, not by collider, and the break keeps it to one hit for each
      // overlapping collider, even when the ray crosses the object more than once.
      if (&probe.collider->object() != &struck) continue;
      hits.push_back({combatant, Falloff(glm::length(probe.point - center), radius, damage)});
      break;
    }
  }
  return hits;
}

}  // namespace Orvane::Blast
