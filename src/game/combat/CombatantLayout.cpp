/*
 * Reaches a combatant's children by index and passes animation parameters to the state machine on
 * the look child. The three setters go through LookAnimator, and a missing child or component
 * makes the call do nothing, so callers need no check of their own.
 */
#include "game/combat/CombatantLayout.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Orvane::CombatantLayout {

Engine::Animator* LookAnimator(const Engine::Transform& root) {
  const Engine::Transform* look = root.GetChild(kLook);
  return look ? look->object().GetComponent<Engine::Animator>() : nullptr;
}

void SetLookBool(const Engine::Transform& root, std::string_view parameter, bool value) {
  if (Engine::Animator* animator = LookAnimator(root)) animator->SetBool(parameter, value);
}

void SetLookTrigger(const Engine::Transform& root, std::string_view parameter) {
  if (Engine::Animator* animator = LookAnimator(root)) animator->SetTrigger(parameter);
}

void SetLookInteger(const Engine::Transform& root, std::string_view parameter, int value) {
  if (Engine::Animator* animator = LookAnimator(root)) animator->SetInteger(parameter, value);
}

// The index counts from `parent`, so kHolderWeaponGraphic needs the weapon holder here, not the
// combatant's root.
void SetChildActive(const Engine::Transform& parent, int index, bool active) {
  if (Engine::Transform* child = parent.GetChild(index)) child->object().SetActive(active);
}

}  // namespace Orvane::CombatantLayout
