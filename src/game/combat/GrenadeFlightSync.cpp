#include "game/combat/GrenadeFlightSync.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/GrenadeController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/session/GameApplication.h"
#include "game/session/NetworkView.h"

namespace Orvane {

namespace {

// Reports beyond these are no grenade's: a thrown ball never moves this fast or flies this long.
constexpr float kMaxSpeed = 1000.0f;
constexpr float kMaxFlightBeyondFuse = 10.0f;
constexpr double kMaxServiceTime = 1e9;

bool IsFinite(Engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool WithinTheMap(Engine::Vec2 point) {
  const GameManager* gm = GameManager::instance();
  if (!gm || gm->chosenMap < 0 || static_cast<size_t>(gm->chosenMap) >= gm->maps.size() ||
      !gm->maps[static_cast<size_t>(gm->chosenMap)]) {
    return true;
  }
  return gm->maps[static_cast<size_t>(gm->chosenMap)]->IsWithinReach(point);
}

}  // namespace

NetworkView* GrenadeFlightSync::view() const { return object().GetComponent<NetworkView>(); }

double GrenadeFlightSync::ServiceTime() const { return static_cast<GameApplication&>(app()).net().ServerTime(); }

void GrenadeFlightSync::Awake() {
  if (!rg) rg = object().GetComponent<Engine::Rigidbody2D>();
  if (!collider) collider = object().GetComponent<Engine::Collider2D>();
  if (rg) gravityScale_ = rg->gravityScale();
  // The throw's moment is that of the physics time its body starts from, so that the owner's body states lie
  // at launchTime + whole steps.
  const Engine::Time& time = app().time();
  launchPhysicsTime_ = time.fixedTime;
  launchTime_ = ServiceTime() - (time.time - time.fixedTime);
  const NetworkView* netView = view();
  if (netView && !netView->IsMine()) BecomeCopy();
}

void GrenadeFlightSync::BecomeCopy() {
  copy_ = true;
  if (const auto* circle = dynamic_cast<const Engine::CircleCollider2D*>(collider)) {
    const Engine::Vec3 scale = transform().lossyScale();
    flight_.radius = circle->radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
  }
  if (collider) {
    flight_.friction = collider->friction();
    flight_.bounciness = collider->bounciness();
  }
  flight_.gravity = scene().physics().gravity() * gravityScale_;
  flight_.blocks = BallisticFlight::SolidBlocksOf(scene());

  // Until the owner's first report: the throw itself, from its creation data, thrown about one round trip ago.
  const Engine::Vec3 start = transform().position();
  report_.state.position = {start.x, start.y};
  const auto* grenade = object().GetComponent<GrenadeController>();
  const std::optional<Engine::Vec2> impulse = grenade ? grenade->throwImpulse() : std::nullopt;
  if (impulse && rg) report_.state.velocity = *impulse / rg->mass();
  launchTime_ = std::max(0.0, ServiceTime() - static_cast<GameApplication&>(app()).net().client().RoundTripTime());
  report_.at = launchTime_;

  if (rg) rg->SetBodyType(Engine::RigidbodyType2D::Kinematic);
  if (collider) collider->SetTrigger(true);
  Show();
}

void GrenadeFlightSync::TakeControl() {
  copy_ = false;
  if (collider) collider->SetTrigger(false);
  if (rg) {
    rg->SetBodyType(Engine::RigidbodyType2D::Dynamic);
    rg->SetGravityScale(gravityScale_);
    rg->SetPosition(Engine::Vec2(transform().position()));
    rg->SetVelocity(shown_.velocity);
  }
  launchPhysicsTime_ = app().time().fixedTime - (ServiceTime() - launchTime_);
}

// The owner shows its body as of its last physics step, and its steps lie at the report's time plus whole
// steps: the copy shows the step the owner shows at `time`.
int GrenadeFlightSync::StepsAt(double time) const {
  const double until = std::min(time, launchTime_ + stopAfter);
  return static_cast<int>(std::max(0.0, std::floor((until - report_.at) / BallisticFlight::kStep + 1e-6)));
}

Engine::Vec2 GrenadeFlightSync::Displayed(double time, BallisticFlight::State& replayed) const {
  const int steps = StepsAt(time);
  replayed = flight_.Advance(report_.state, steps);
  // The correction fades step by step, so the copy moves when the owner's grenade does.
  const float fade = blendSeconds > 0.0f ? std::exp(-static_cast<float>(steps - reportSteps_) * BallisticFlight::kStep /
                                                    blendSeconds)
                                         : 0.0f;
  return replayed.position + offset_ * fade;
}

void GrenadeFlightSync::Show() {
  const Engine::Vec2 at = Displayed(ServiceTime(), shown_);
  transform().SetPosition({at.x, at.y, transform().position().z});
}

void GrenadeFlightSync::Update() {
  if (!copy_) return;
  const NetworkView* netView = view();
  if (netView && netView->IsMine()) {
    TakeControl();
    return;
  }
  Show();
}

void GrenadeFlightSync::OnSerializeState(StateStream& stream) {
  if (stream.isWriting()) {
    const Engine::Vec3 position = transform().position();
    stream.SendNext(rg ? rg->position() : Engine::Vec2(position.x, position.y));
    stream.SendNext(rg ? rg->velocity() : Engine::Vec2(0.0f));
    stream.SendNext(launchTime_);
    stream.SendNext(static_cast<float>(std::max(0.0, app().time().fixedTime - launchPhysicsTime_)));
      return;
  }
  Engine::Vec2 position(0.0f);
  Engine::Vec2 velocity(0.0f);
  double launch = 0.0;
  float flown = 0.0f;
  GameApplication& game = static_cast<GameApplication&>(app());
  if (!stream.ReceiveNext(position) || !stream.ReceiveNext(velocity) || !stream.ReceiveNext(launch) ||
      !stream.ReceiveNext(flown)) {
    game.net().ReportPeerFault(stream.sender(), "a grenade report for " + object().name() + " of another shape");
    return;
  }
  if (!IsFinite(position) || !WithinTheMap(position) || !IsFinite(velocity) || glm::length(velocity) > kMaxSpeed ||
      !std::isfinite(launch) || launch < 0.0 || launch > kMaxServiceTime || !std::isfinite(flown) || flown < 0.0f ||
      flown > stopAfter + kMaxFlightBeyondFuse) {
    game.net().ReportPeerFault(stream.sender(), "a grenade report for " + object().name() + " out of range");
    return;
  }
  if (!copy_) return;
  // The new replay starts from what the old one would show now; the difference fades out. The first report
  // takes over at once: until then the copy only guessed when the throw was.
  const double now = ServiceTime();
  BallisticFlight::State replayed;
  const Engine::Vec2 before = Displayed(now, replayed);
  report_ = {{position, velocity}, launch + flown};
  launchTime_ = launch;
  reportSteps_ = StepsAt(now);
  offset_ = reported_ ? before - flight_.Advance(report_.state, reportSteps_).position : Engine::Vec2(0.0f);
  reported_ = true;
}

}  // namespace Orvane
