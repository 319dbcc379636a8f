#include "game/combat/MeleeWeaponController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/CombatantLayout.h"
#include "game/combat/PlayerController.h"
#include "game/combat/SoundEffects.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/ObjectPooler.h"
#include "game/session/Tags.h"

namespace Orvane {

namespace {
const Engine::Quat kNoRotation(1, 0, 0, 0);
constexpr double kSwingHitWindow = 0.5;
}  // namespace

void MeleeWeaponController::Update() { isAttacking = weaponGraphic && weaponGraphic->activeSelf(); }

Engine::Vec2 MeleeWeaponController::BoxCentre(const PlayerController* player) const {
  const float facing = player ? player->transform().localScale().x : 1.0f;
  const Engine::Vec3 at = transform().position();
  // Half the width is added towards the facing side, so the box starts at the melee object and
  // reaches forward: at x 10 with width 4 it covers 10 to 14 facing right and 6 to 10 facing left.
  return {at.x + attackRange.x * 0.5f * facing, at.y + attackRangeYOffset};
}

bool MeleeWeaponController::SwungJustNow() const { return app().time().time - swungAt_ <= kSwingHitWindow; }

void MeleeWeaponController::Attack(bool mine, PlayerController& player) {
  Engine::Application::CurrentLog().Debug("MeleeAttack");
  ourPlayer = &player;
  swungAt_ = app().time().time;
  bool struck = false;
  if (mine) {
    const std::string attacker = player.OwnName();
    for (Engine::Collider2D* collider : scene().physics().OverlapBoxAll(BoxCentre(ourPlayer), attackRange, 0.0f)) {
      if (!collider->object().CompareTag(Tags::kPlayer)) continue;
      auto* victim = collider->object().GetComponent<PlayerController>();
      if (!victim || victim == &player || victim->OwnName() == attacker || victim->invulnerable()) continue;
      if (NetworkView* view = victim->object().GetComponent<NetworkView>()) {
        view->RPC(MatchProtocol::kHurt, Net::RpcTarget::All, {attacker, int32_t{damage}, false});
      }
      if (player.pooler) player.pooler->Spawn("BodyHit", victim->transform().position(), kNoRotation);
      struck = true;
    }
  }
  if (animator) animator->Play(kAttackState);
  CombatantLayout::SetLookTrigger(player.transform(), "Melee");
  const std::string swing = SoundEffects::Pick(app(), attackSFX);
  SoundEffects::PlayOnce(aus, swing);
  SoundEffects::Tell(CombatSound::MeleeSwing, swing, transform().position());
  // Once per swing however many it caught: only this peer knows of the hits, as only it shows them.
  if (struck) {
    const std::string hit = SoundEffects::Pick(app(), hitSFX);
    SoundEffects::PlayOnce(aus, hit);
    SoundEffects::Tell(CombatSound::MeleeHit, hit, transform().position());
  }
}

}  // namespace Orvane
