#include "game/combat/Weapon.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatantLayout.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Projectile.h"
#include "game/combat/SoundEffects.h"
#include "game/combat/WeaponCatalog.h"
#include "game/match/GameManager.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/ObjectPooler.h"

namespace Orvane {

namespace {
// The weapon returns from its kickback at this share of the way per second.
constexpr float kRecoilRecovery = 16.0f;
constexpr float kMuzzleFlashSeconds = 0.5f;
const Engine::Quat kNoRotation(1, 0, 0, 0);
}  // namespace

float Weapon::FanAngle(int i, int n, float spread) {
  // Splits the arc from -spread to spread into n equal slots and returns the middle of slot i.
  // With n 3 and spread 15 the angles are -10, 0 and 10; a single projectile gets 0 and flies
  // straight.
  return (static_cast<float>(i) + 0.5f) * (2.0f * spread / static_cast<float>(n)) - spread;
}

void Weapon::Awake() {
  curAmmo = ammo;
  // 1 means ready, so the first shot needs no wait.
  curFR = 1.0f;
}

void Weapon::Update() {
  const float dt = app().time().deltaTime;
  // The pause menu is the local player's: the bots this peer runs fight on behind it.
  const bool paused = owner && gm && gm->combat.isMenuShown && gm->combat.isMenuShown() && owner->IsPlayerOurs();
  if (owner && gm && !gm->isGameOver && !paused && owner->IsMine()) {
    if (curFR < 1.0f) curFR += dt * rateOfFire;
    if (!owner->shooting) {
      if (curAmmo <= 0) curAmmo = 0;
      doneDrySound = false;
    } else if (curFR >= 1.0f) {
      curFR = 0.0f;
      if (curAmmo < 1) {
        if (!doneDrySound) {
          const std::string click = SoundEffects::Pick(app(), dry);
          SoundEffects::PlayOnce(owner->aus, click);
          SoundEffects::Tell(CombatSound::DryClick, click, transform().position());
        }
        doneDrySound = true;
      } else if (NetworkView* view = owner->object().GetComponent<NetworkView>()) {
        // Ammunition is spent when the call arrives, on every peer alike.
        const auto* body = owner->object().GetComponent<Engine::Rigidbody2D>();
        const Engine::Vec3 position = owner->transform().position();
        const Engine::Vec2 bodyPosition = body ? body->position() : Engine::Vec2(position.x, position.y);
        view->RPC(MatchProtocol::kShoot, Net::RpcTarget::All, {owner->mousePos, bodyPosition}, true);
      }
    }
  }
  transform().SetLocalPosition(
      Engine::Mathf::Lerp(transform().localPosition(), Engine::Vec3(0.0f), dt * kRecoilRecovery));
}

void Weapon::Shoot() {
  --curAmmo;
  const Engine::Vec3 muzzle = shootPoint ? shootPoint->position() : transform().position();
  const std::string shot = SoundEffects::Pick(app(), shoot);
  if (owner) SoundEffects::PlayOnce(owner->aus, shot);
  SoundEffects::Tell(CombatSound::Shot, shot, muzzle);
  for (int i = 0; i < numberOfProjectilesPerShot; ++i) {
    Engine::Object* launched =
        owner && owner->pooler ? owner->pooler->Spawn(projectile, muzzle, transform().rotation()) : nullptr;
    if (Engine::Object* flash = scene().Instantiate(WeaponCatalog::kMuzzleFlash, muzzle, kNoRotation)) {
      scene().Destroy(*flash, kMuzzleFlashSeconds);
    }
    Projectile* flight = launched ? launched->GetComponent<Projectile>() : nullptr;
    if (!flight || !owner) continue;
    const int xDirection = owner->transform().localScale().x < 0.0f ? -1 : 1;
    // Reset comes before the turn below: it prepares the pooled object, and the fan angle then
    // tilts the right axis along which the projectile flies.
    flight->Reset(projectileSpeed, projectileAcceleration, xDirection, projectileLifetime,
                  destroyProjectileWhenOwnerDies, *owner, owner->lastWeaponId, owner->pooler);
    flight->RefreshLastPos();
    Engine::Transform& turned = launched->transform();
    turned.SetLocalRotation(turned.localRotation() *
                            Engine::Mathf::FromEulerZ(FanAngle(i, numberOfProjectilesPerShot, spread)));
  }
  if (owner) CombatantLayout::SetLookTrigger(owner->transform(), "Fire");
  // Update closes part of this gap each frame: at a step of 0.025 s it covers 0.4 of what remains,
  // so a kick of 0.2 shrinks to 0.12.
  transform().SetLocalPosition({-kickbackAmount, 0.0f, 0.0f});
}

}  // namespace Orvane
