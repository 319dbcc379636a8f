/*
 * Ties the blade's visibility and angle to the animator's swing state each frame, so the blade
 * follows the animation and needs no timer of its own.
 */
#include "game/combat/MeleeSwing.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "game/combat/MeleeWeaponController.h"

namespace Orvane {

void MeleeSwing::LateUpdate() {
  if (!animator || !blade) return;
  const bool swinging = animator->IsInState(MeleeWeaponController::kAttackState);
  if (blade->activeSelf() != swinging) blade->SetActive(swinging);
  if (!swinging) return;
  const float progress = std::clamp(animator->normalizedTime(), 0.0f, 1.0f);
  // With an arc of 120 the blade turns from 60 degrees through 0 at half time to -60.
  blade->transform().SetLocalRotation(Engine::Mathf::FromEulerZ(arc * 0.5f - arc * progress));
}

}  // namespace Orvane
