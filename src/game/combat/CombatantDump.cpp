#include "game/combat/CombatantDump.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatantLayout.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/session/NetworkView.h"

namespace Orvane::CombatantDump {

namespace {
nlohmann::ordered_json Pair(float x, float y) { return nlohmann::ordered_json::array({x, y}); }
}  // namespace

nlohmann::ordered_json Describe(const PlayerController& combatant) {
  nlohmann::ordered_json out;
  const NetPlayerPtr owner = combatant.GetOwner();
  out["name"] = owner ? owner->name() : combatant.object().name();
  const NetworkView* view = combatant.object().GetComponent<NetworkView>();
  out["viewId"] = view ? view->viewId : 0;
  out["own"] = combatant.IsPlayerOurs();
  out["bot"] = combatant.isBot();
  const Engine::Vec3 position = combatant.transform().position();
  out["position"] = Pair(position.x, position.y);
  const auto* body = combatant.object().GetComponent<Engine::Rigidbody2D>();
  const Engine::Vec2 velocity = body ? body->velocity() : Engine::Vec2(0.0f);
  out["velocity"] = Pair(velocity.x, velocity.y);
  out["alive"] = !combatant.isDead;
  out["facing"] = combatant.transform().localScale().x < 0.0f ? -1 : 1;
  out["health"] = combatant.health;
  const CharacterData* character = combatant.CurrentCharacter();
  out["maxHealth"] = character ? nlohmann::ordered_json(character->maxHealth) : nlohmann::ordered_json(nullptr);
  out["grounded"] = combatant.movementController && combatant.movementController->isGrounded;
  out["invulnerable"] = combatant.invulnerable();
  out["healthKits"] = combatant.curHealthCount;
  out["grenades"] = combatant.curGrenadeCount;
  out["weapon"] = nullptr;
  if (combatant.curWeapon) {
    out["weapon"] = {{"name", combatant.originalWeapon},
                     {"ammo", combatant.curWeapon->curAmmo},
                     {"fullAmmo", combatant.curWeapon->ammo}};
  }
  const Engine::Animator* animator = CombatantLayout::LookAnimator(combatant.transform());
  out["animation"] = animator && animator->controller() ? nlohmann::ordered_json(animator->currentStateName())
                                                        : nlohmann::ordered_json(nullptr);
  return out;
}

}  // namespace Orvane::CombatantDump
