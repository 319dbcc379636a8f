#include "game/combat/GrenadeController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/Blast.h"
#include "game/combat/GrenadeFlightSync.h"
#include "game/combat/PlayerController.h"
#include "game/combat/SoundEffects.h"
#include "game/fx/EffectLife.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"

namespace Orvane {

namespace {
// No throw is stronger than this; a larger creation value is not a grenade's.
constexpr float kMaxImpulse = 1e4f;
const Engine::Quat kNoRotation(1, 0, 0, 0);
}  // namespace

NetworkView* GrenadeController::view() const { return object().GetComponent<NetworkView>(); }

// An object without a NetworkView counts as this peer's own.
bool GrenadeController::IsMine() const {
  const NetworkView* netView = view();
  return !netView || netView->IsMine();
}

std::optional<Engine::Vec2> GrenadeController::throwImpulse() const {
  const NetworkView* netView = view();
  Engine::Vec2 impulse(0.0f);
  // The finite checks are needed beside the length check: a comparison with NaN is false, so NaN
  // would pass the limit.
  if (!netView || netView->instantiationData.empty() || !Engine::ValueAs(netView->instantiationData[0], impulse) ||
      !std::isfinite(impulse.x) || !std::isfinite(impulse.y) || glm::length(impulse) > kMaxImpulse) {
    return std::nullopt;
  }
  return impulse;
}

std::string GrenadeController::throwerName() const {
  const NetworkView* netView = view();
  std::string name;
  if (netView && netView->instantiationData.size() > 1) Engine::ValueAs(netView->instantiationData[1], name);
  return name;
}

void GrenadeController::Awake() {
  // Registered ahead of the IsMine check, because the copies must answer the remote calls too.
  RegisterMethod(MatchProtocol::kCollisionSound, &GrenadeController::CollisionSound);
  RegisterMethod(MatchProtocol::kExplode, &GrenadeController::Explode);
  RegisterMethod("ExplodeCallFromOwner", &GrenadeController::ExplodeCallFromOwner);
  if (!rg) rg = object().GetComponent<Engine::Rigidbody2D>();
  if (!collider) collider = object().GetComponent<Engine::Collider2D>();
  if (!IsMine()) return;
  if (const std::optional<Engine::Vec2> impulse = throwImpulse(); impulse && rg) {
    // An impulse changes velocity by impulse / mass: (6, 8) on a mass of 2 gives (3, 4).
    // GrenadeFlightSync::BecomeCopy divides the same way for its first guess.
    rg->AddForce(*impulse, Engine::ForceMode2D::Impulse);
  }
  LightFuse(delay);
}

void GrenadeController::LightFuse(float seconds) {
  fuseLit_ = true;
  Invoke("ExplodeCallFromOwner", std::max(0.0f, seconds));
}

void GrenadeController::Update() {
  if (!IsMine()) {
    // A copy is moved by GrenadeFlightSync, not by gravity. That component reads the scale in its
    // own Awake and restores it in TakeControl, so zeroing it in Awake here could make it remember
    // 0.
    if (rg && rg->gravityScale() != 0.0f) rg->SetGravityScale(0.0f);
    return;
  }
  // Control moved here (the owner left): the fuse goes on from the throw, or nobody would ever end it.
  if (!fuseLit_ && !exploded_) {
    const auto* flight = object().GetComponent<GrenadeFlightSync>();
    const double now = static_cast<GameApplication&>(app()).net().ServerTime();
    // Thrown at 100 with a delay of 3, the grenade has 1.8 seconds left at 101.2; at 104 the
    // result is -1, which LightFuse raises to 0. The sum is made in double and narrowed last,
    // since a float is too coarse for large clock values.
    LightFuse(flight ? static_cast<float>(flight->launchTime() + delay - now) : delay);
  }
}

void GrenadeController::OnCollisionEnter2D(const Engine::Collision2D& collision) {
  if (!IsMine() || exploded_ || !collision.collider) return;
  // The thrower's own peer does not sound a bounce on its own combatant.
  const GameManager* gm = GameManager::instance();
  // Roots are compared, so a collider on any child of the combatant counts as the combatant.
  if (gm && gm->ourPlayer && &collision.collider->transform().root() == &gm->ourPlayer->transform().root()) return;
  if (NetworkView* netView = view()) netView->RPC(MatchProtocol::kCollisionSound, Net::RpcTarget::All);
}

void GrenadeController::CollisionSound() {
  SoundEffects::PlayOnce(aus, impactSound);
  SoundEffects::Tell(CombatSound::GrenadeBounce, impactSound, transform().position());
}

void GrenadeController::ExplodeCallFromOwner() {
  if (NetworkView* netView = view()) netView->RPC(MatchProtocol::kExplode, Net::RpcTarget::All);
}

void GrenadeController::Explode() {
  if (exploded_) return;
  exploded_ = true;
  const Engine::Vec3 at = transform().position();
  if (Engine::Object* blast =
          explosionEffect.empty() ? nullptr : scene().Instantiate(explosionEffect, at, kNoRotation)) {
    if (auto* effect = blast->GetComponent<EffectLife>()) {
      effect->PlaySound();
      SoundEffects::Tell(CombatSound::GrenadeBlast, effect->sound(), at);
    }
  }
  if (collider) collider->SetEnabled(false);
  if (graphic) graphic->SetActive(false);
  if (!IsMine()) return;

  const GameManager* gm = GameManager::instance();
  const NetworkView* netView = view();
  const std::string thrower = throwerName();
  for (const Blast::Hit& hit : Blast::Hits(scene().physics(), {at.x, at.y}, radius, damage,
                                           netView ? netView->ownerActor() : 0, gm && gm->allowHurtingSelf)) {
    Engine::Application::CurrentLog().Debug("grenadeeffect");
    if (NetworkView* victim = hit.combatant->object().GetComponent<NetworkView>()) {
      victim->RPC(MatchProtocol::kHurt, Net::RpcTarget::AllBuffered, {thrower, int32_t{hit.damage}, false});
    }
  }
  static_cast<GameApplication&>(app()).net().Destroy(object());
}

}  // namespace Orvane
