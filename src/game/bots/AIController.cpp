#include "game/bots/AIController.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayBatch.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/bots/BotTemplates.h"
#include "game/combat/CombatantLayout.h"
#include "game/combat/MeleeWeaponController.h"
#include "game/combat/Weapon.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/match/BotSpawner.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/WeaponPickup.h"
#include "game/session/MatchProtocol.h"
#include "game/session/NetworkView.h"
#include "game/session/Tags.h"

namespace Orvane {

namespace {

using Engine::PhysicsWorld;
using Engine::RaycastHit2D;
using Engine::Vec2;
using Engine::Vec3;

constexpr Vec2 kUp{0.0f, 1.0f};
constexpr Vec2 kDown{0.0f, -1.0f};
// SideHasGround starts this far above the bot's position.
constexpr float kSideGroundLift = 0.01f;
// The platform-top probe starts this far beyond the wall point.
constexpr float kBeyondWall = 0.01f;
// Aim moves by frame time x aggressiveness x this many world units.
constexpr float kAimSpeed = 5.0f;
// A scanning probe's rays are gathered in a box this much larger than they reach on every side, so that the
// single-precision steps stay inside it (a ray outside it is still right, only slower).
constexpr float kScanBoxMargin = 0.1f;

Vec3 PositionOf(const Engine::Object& object) { return object.transform().position(); }

// The combatant's "eyes": its weapon holder, or its position without one.
Vec3 EyesOf(const PlayerController& combatant) {
  return combatant.weaponHandler ? combatant.weaponHandler->position() : combatant.transform().position();
}

bool Alive(const std::weak_ptr<Engine::Object>& object) {
  // An object that something else still holds but that is no longer alive is rejected too.
  const std::shared_ptr<Engine::Object> locked = object.lock();
  return locked && locked->alive();
}

}  // namespace

// --- References ----------------------------------------------------------------------------------------------

PlayerController* AIController::nearestPlayer() const {
  // The raw pointer is handed out only after the weak reference to its object proves alive, so a
  // target that vanishes between two thinking steps reads as none instead of dangling.
  return Alive(nearestPlayerObject_) ? nearestPlayer_ : nullptr;
}

WeaponPickup* AIController::nearestWeapon() const {
  return Alive(nearestWeaponObject_) ? nearestWeapon_ : nullptr;
}

// The combatant learns its match manager at its start, after this brain's set-up has asked for the map.
GameManager* AIController::manager() const { return player && player->gm ? player->gm : GameManager::instance(); }

bool AIController::IsOwn(const Engine::Collider2D& collider) const {
  // Comparing roots makes colliders on child objects count as the bot's own body.
  return &collider.transform().root() == &transform().root();
}

float AIController::DistanceTo(Vec3 point) const { return glm::distance(transform().position(), point); }

void AIController::ApplyTemplate(const BotTemplate& settings) {
  aggressiveness = settings.aggressiveness;
  sightRange = settings.sightRange;
  maxJumpHeight = settings.maxJumpHeight;
  maxJumpDistance = settings.maxJumpDistance;
  sideGroundCheckerOffset = settings.sideGroundCheckerOffset;
  maxFloorAngle = settings.maxFloorAngle;
  wallCheckerDistance = settings.wallCheckerDistance;
  colliderHeightChecker = settings.colliderHeightChecker;
  worldTag = settings.worldTag;
  pickupsTag = settings.pickupsTag;
}

// --- Set-up --------------------------------------------------------------------------------------------------

void AIController::Awake() {
  // Update invokes the step by this name, so both strings have to match.
  RegisterMethod("DoStep", &AIController::DoStep);
  player = object().GetComponent<PlayerController>();
  // No step is pending yet, so the first Update that may think schedules one.
  doneStep = true;
  TakeWorldBounds();
  StartRoutine(DoEmote());
}

void AIController::TakeWorldBounds() {
  const GameManager* gm = manager();
  // Without a valid chosen map the edges keep their former values, which are 0 at the start.
  if (!gm || gm->chosenMap < 0 || static_cast<size_t>(gm->chosenMap) >= gm->maps.size()) return;
  const GameMap* map = gm->maps[static_cast<size_t>(gm->chosenMap)];
  if (!map) return;
  // The bounds act as half extents around the offset: bounds.x 30 with offset 5 gives 35 on the
  // right and -25 on the left.
  worldBoundXPos = map->bounds.x + map->boundOffset.x;
  worldBoundXNeg = map->boundOffset.x - map->bounds.x;
  worldBoundYPos = map->bounds.y + map->boundOffset.y;
  worldBoundYNeg = map->boundOffset.y - map->bounds.y;
}

void AIController::InitializeBot(int id) {
  player = object().GetComponent<PlayerController>();
  botID = id;
  GameManager* gm = manager();
  if (!gm || !player) return;
  const BotTemplates& templates = BotTemplates::Default();
  if (!gm->bots.empty()) {
    if (const BotTemplate* settings = templates.ForBot(id, gm->bots.front()->name())) ApplyTemplate(*settings);
  }
  if (botSpawnerTemplate.empty()) botSpawnerTemplate = templates.botSpawnerTemplate;
  // The watcher is copied only before the match starts and only if its template is registered; the
  // settings above apply either way.
  if (gm->gameStarted || botSpawnerTemplate.empty() || !app().templates().Has(botSpawnerTemplate)) return;
  Engine::Object* copy = scene().Instantiate(botSpawnerTemplate, Vec3(0.0f), Engine::Quat(1, 0, 0, 0));
  if (BotSpawner* spawner = copy ? copy->GetComponent<BotSpawner>() : nullptr) {
    spawner->gm = gm;
    spawner->Initialize(botID, *player);
  }
}

// Polls at random gaps of 1 to 5 real seconds, so an emote chosen by Decide or Attack goes out
// with that much delay at most.
Engine::Routine AIController::DoEmote() {
  for (;;) {
    if (chosenEmote >= 1) {
      if (NetworkView* view = object().GetComponent<NetworkView>()) {
        view->RPC(MatchProtocol::kEmote, Net::RpcTarget::All, {int32_t{0}});
      }
      // Back at -1, a later decision may choose again. A choice of 0 never enters this branch and
      // so stays.
      chosenEmote = -1;
    }
    co_await Engine::WaitForSecondsRealtime{app().random().Range(1.0f, 5.0f)};
  }
}

// --- The decision loop ---------------------------------------------------------------------------------------

// A dead combatant gets no input, as a human's gets none: its brain would still strike for the second its body
// stays.
bool AIController::MayThink() const {
  const GameManager* gm = player->gm;
  if (!gm || !gm->gameStarted || gm->isGameOver || !player->IsMine() || !gm->moveControll || player->isDead) {
    return false;
  }
  // Update divides by aggressiveness, so values below 1 have to stop here.
  if (aggressiveness < 1) return false;
  // When this hook is set, its answer replaces the countdown test entirely.
  if (gm->hooks.isMainPanelShown) return gm->hooks.isMainPanelShown();
  return gm->countdownStarted() && gm->countdown() <= 0.0f;
}

void AIController::Update() {
  const float dt = app().time().deltaTime;
  if (!player) {
    // Logged once, however many frames pass without a combatant.
    if (!toldNoCombatant_) Engine::Application::CurrentLog().Info(kNoCombatantMessage);
    toldNoCombatant_ = true;
    React(dt);
    return;
  }
  if (!MayThink()) return;
  // Feeding comes before deciding, so a decision reaches the combatant one thinking frame later.
  Feed();
  // Set before a step can be scheduled, because the searches in DoStep and the sight ray all use
  // it as their range.
  curSightRange = sightRange + (player->curWeapon ? player->curWeapon->sightRange : 0.0f);
  // At aggressiveness 4 the aim travels up to 20 units per second towards its target.
  aimPos = Engine::Mathf::MoveTowards(aimPos, targetAimPos, dt * static_cast<float>(aggressiveness) * kAimSpeed);
  if (doneStep) {
    const float sooner = 2.0f / static_cast<float>(aggressiveness);
    // The integer division gives whole seconds: aggressiveness 2 waits between 1 and 2 seconds, 4
    // between 0.5 and 1.
    const float later = static_cast<float>(4 / aggressiveness);
    Invoke("DoStep", app().random().Range(sooner, later));
    doneStep = false;
  }
  // A loss of health since the last thinking frame ends idling until DoStep rolls again.
  if (player->health < lastHp) GotHurt();
  lastHp = player->health;
  Decide();
  wanderDelay -= dt;
  Animate();
  React(dt);
}

void AIController::Feed() {
  player->nMousePos = aimPos;
  player->xInput = xMovement;
  player->yInput = yMovement;
  // Both attacks wait for the reaction gauge to reach 1. React empties it whenever neither is
  // wanted, so each new attack starts with a delay.
  player->shooting = doShoot && curReactDelay >= 1.0f;
  if (doMeleeAttack && curReactDelay >= 1.0f) player->OwnerMeleeAttack();
}

void AIController::Decide() {
  if (nearestPlayer()) {
    Attack();
    if (chosenEmote < 0) chosenEmote = app().random().Range(0, 2);
    return;
  }
  if (wanderDelay > 0.0f) {
    DoMove(wanderPos);
    return;
  }
  const WeaponPickup* pickup = nearestWeapon();
  // A pickup is worth the trip only without a loaded weapon. nearestWeapon() has just checked the
  // same reference, so the lock is dereferenced without a test.
  DoMove(pickup && !HasWeaponAndAmmo() ? PositionOf(*nearestWeaponObject_.lock()) : wanderPos);
  doShoot = false;
  doMeleeAttack = false;
}

void AIController::Animate() {
  const Engine::Transform& root = transform();
  // DoMove writes xMovement from the whole numbers -1, 0 and 1, so exact float comparison works.
  // yMovement holds a jump count, and the running state is updated here only while that is 0.
  const bool running = (xMovement == -1.0f || xMovement == 1.0f) && yMovement == 0.0f;
  const bool still = xMovement == 0.0f && yMovement == 0.0f;
  if (running || still) {
    CombatantLayout::SetLookBool(root, "Run", running);
    CombatantLayout::SetChildActive(root, CombatantLayout::kRunDust, running);
  }
  if (yMovement != 0.0f) {
    CombatantLayout::SetLookBool(root, "Run", false);
    CombatantLayout::SetChildActive(root, CombatantLayout::kRunDust, false);
    CombatantLayout::SetLookBool(root, "Jump", true);
  }
  for (Engine::Object* fog : {player->LFogParticles, player->RFogParticles}) {
    if (fog) fog->SetActive(yMovement > 0.0f);
  }
}

void AIController::React(float dt) {
  if (!doShoot && !doMeleeAttack) {
    curReactDelay = 0.0f;
    return;
  }
  if (curReactDelay < 1.0f) {
    // At aggressiveness 5 the gauge gains 0.5 to 5 per second, so it fills in 0.2 to 2 seconds.
    curReactDelay += app().random().Range(0.1f, 1.0f) * dt * static_cast<float>(aggressiveness);
  }
}

void AIController::GotHurt() { doIdle = false; }

// --- Thinking ------------------------------------------------------------------------------------------------

template <class T, class Accept>
T* AIController::NearestInSight(std::weak_ptr<Engine::Object>& found, Accept accept) const {
  T* nearest = nullptr;
  float nearestDistance = 0.0f;
  // The circle is centred on the eyes, but candidates are ranked by distance from the bot's own
  // position.
  for (Engine::Collider2D* collider : scene().physics().OverlapCircleAll(Vec2(EyesOf(*player)), curSightRange)) {
    Engine::Object& other = collider->object();
    T* candidate = accept(other);
    if (!candidate) continue;
    const float distance = DistanceTo(PositionOf(other));
    if (nearest && !(distance < nearestDistance)) continue;
    nearest = candidate;
    nearestDistance = distance;
    // Written only when a candidate takes the lead, so callers reset it first and an empty search
    // leaves it empty.
    found = other.weak_from_this();
  }
  return nearest;
}

Vec3 AIController::RandomPointInBounds() {
  Engine::Random& random = app().random();
  const float x = random.Range(worldBoundXNeg, worldBoundXPos);
  const float y = random.Range(worldBoundYNeg, worldBoundYPos);
  return {x, y, 0.0f};
}

void AIController::DoStep() {
  Engine::Random& random = app().random();
  // The enemy is looked up first because the aim roll below depends on whether there is one.
  GetNearestPlayer();
  // With a loaded weapon the search is skipped and the earlier pickup stays cached, still guarded
  // by nearestWeapon().
  if (!HasWeaponAndAmmo()) FindAWeapon();
  if (random.Range(0, 5) >= 3) wanderPos = RandomPointInBounds();
  // Outside the safe circle it wanders towards the next one: the map's bounds alone would keep it in the dead zone
  // until it dies there.
  if (player && player->isPlayerColliding && player->TargetCircle) wanderPos = player->TargetCircle->position();
  if (!nearestPlayer() && random.Range(0, 5) >= 3) targetAimPos = RandomPointInBounds();
  // Lets the next Update schedule another step.
  doneStep = true;
  // The higher the aggressiveness, the rarer the idling: a roll of 5 idles a bot of 4 but not one
  // of 5.
  doIdle = random.Range(0, 11) > aggressiveness;
}

void AIController::GetNearestPlayer() {
  // Cleared up front, so an early return or an empty search leaves no stale target behind.
  nearestPlayer_ = nullptr;
  nearestPlayerObject_.reset();
  const GameManager* gm = manager();
  if (!player || !gm) return;
  nearestPlayer_ = NearestInSight<PlayerController>(nearestPlayerObject_, [&](Engine::Object& other) {
    PlayerController* combatant = other.CompareTag(Tags::kPlayer) && &other != &object()
                                      ? other.GetComponent<PlayerController>()
                                      : nullptr;
    // A combatant is no target until its curInvulnerability has reached the match's duration.
    return combatant && combatant->curInvulnerability >= gm->invulnerabilityDuration ? combatant : nullptr;
  });
}

void AIController::FindAWeapon() {
  nearestWeapon_ = nullptr;
  nearestWeaponObject_.reset();
  if (!player) return;
  nearestWeapon_ = NearestInSight<WeaponPickup>(nearestWeaponObject_, [&](Engine::Object& other) {
    return other.CompareTag(pickupsTag) ? other.GetComponent<WeaponPickup>() : nullptr;
  });
}

bool AIController::HasWeaponAndAmmo() const { return player && player->curWeapon && player->curWeapon->curAmmo > 0; }

bool AIController::CanSeeTargetPlayer() const {
  const PlayerController* target = nearestPlayer();
  if (!target || !player) return false;
  const Vec3 from = EyesOf(*player);
  const Vec2 direction = Engine::Mathf::Normalize(Vec2(EyesOf(*target) - from));
  // The first hit outside the bot's own body settles it: the target's root means visible, anything
  // else means hidden. Triggers are not filtered here, unlike in IsSolidHit. No foreign hit within
  // range counts as not seen.
  for (const RaycastHit2D& hit : scene().physics().RaycastAll(Vec2(from), direction, curSightRange)) {
    if (IsOwn(*hit.collider)) continue;
    return &hit.collider->transform().root() == &target->transform().root();
  }
  return false;
}

// The width of the melee weapon's damage box: a target that near is within a swing. Without a melee weapon
// nothing is.
float AIController::MeleeReach() const {
  return player && player->meleeWeapon ? player->meleeWeapon->attackRange.x : -1.0f;
}

void AIController::Attack() {
  const PlayerController* target = nearestPlayer();
  if (!target) return;
  const Vec3 targetPosition = target->transform().position();
  const float distance = DistanceTo(targetPosition);
  if (distance <= MeleeReach()) {
    doShoot = false;
    doMeleeAttack = true;
    xMovement = 0.0f;
    return;
  }
  const WeaponPickup* pickup = nearestWeapon();
  // The zero vector is only a filler; each use below tests pickup first.
  const Vec3 pickupPosition = pickup ? PositionOf(*nearestWeaponObject_.lock()) : Vec3(0.0f);
  if (HasWeaponAndAmmo()) {
    if (CanSeeTargetPlayer()) {
      targetAimPos = EyesOf(*target);
      doShoot = true;
      doMeleeAttack = false;
      // With a clear line of fire the bot stands still and DoMove is not called, so the aim stays
      // on the target's eyes.
      xMovement = 0.0f;
      return;
    }
    doShoot = false;
    doMeleeAttack = false;
    // Armed but without a clear line, it goes for a known pickup, unless a wander delay is running
    // or none is known.
    DoMove(pickup && wanderDelay <= 0.0f ? pickupPosition : wanderPos);
    return;
  }
  // Without ammunition an emote becomes due at once, where Decide would roll for it.
  if (chosenEmote < 0) chosenEmote = 1;
  doShoot = false;
  doMeleeAttack = false;
  if (wanderDelay > 0.0f) {
    DoMove(wanderPos);
  } else if (pickup) {
    // Goes to whichever is closer, the pickup winning a tie: a target at 8 and a pickup at 6 lead
    // to the pickup.
    DoMove(distance >= DistanceTo(pickupPosition) ? pickupPosition : targetPosition);
  } else {
    DoMove(targetPosition);
  }
}

// --- Navigation ----------------------------------------------------------------------------------------------

void AIController::MeasureBody() {
  // Set before measuring, so a failed attempt is not repeated on every move.
  bodyMeasured_ = true;
  const Vec3 position = transform().position();
  // Each ray is long enough to reach the other's start: a checker height of 1 starts them 1 above
  // and 1 below, each 2 long.
  const float span = 2.0f * std::fabs(colliderHeightChecker.y);
  const Vec2 above(position.x + colliderHeightChecker.x, position.y + std::fabs(colliderHeightChecker.y));
  const Vec2 below(above.x, position.y - std::fabs(colliderHeightChecker.y));
  // The first hit on the body's own solid collider, from outside it.
  const auto surface = [&](Vec2 from, Vec2 direction) -> std::optional<float> {
    for (const RaycastHit2D& hit : scene().physics().RaycastAll(from, direction, span)) {
      if (!IsOwn(*hit.collider) || hit.collider->isTrigger()) continue;
      // Distance 0 means the ray began inside the collider, where it cannot tell the surface, so
      // the measurement fails.
      if (hit.distance <= 0.0f) return std::nullopt;
      return hit.point.y;
    }
    return std::nullopt;
  };
  const std::optional<float> top = surface(above, kDown);
  const std::optional<float> bottom = surface(below, kUp);
  if (!top || !bottom || !(*top > *bottom)) {
    Engine::Application::CurrentLog().Warning("Bot ", object().name(), ": no body found within ", span,
                                              " units of its position; its probes see no walls");
    return;
  }
  // With the position at 10, a top of 10.8 and a bottom of 9.1 give a height of 1.7 and a
  // bodyBottom_ of -0.9.
  colliderHeight = *top - *bottom;
  bodyBottom_ = *bottom - position.y;
}

Vec2 AIController::ProbeOrigin() const {
  const Vec3 position = transform().position();
  if (colliderHeight <= 0.0f) return Vec2(position);
  // The extra step starts downward rays above the surface the body stands on: at y 10 with
  // bodyBottom_ -0.9 the origin is 9.15.
  return {position.x, position.y + bodyBottom_ + kProbeStep};
}

bool AIController::IsWorldHit(const RaycastHit2D& hit) const { return hit.collider->object().CompareTag(worldTag); }

bool AIController::IsFloor(const RaycastHit2D& hit) const {
  const float length = glm::length(hit.normal);
  // A zero normal has no direction, and dividing by its length would spoil the angle.
  if (length <= 0.0f) return false;
  // This is the angle between the normal and straight up: (0.6, 0.8) gives about 36.9 degrees, a
  // floor under a limit of 40. The clamp keeps rounding from pushing acos outside its domain,
  // where it yields NaN.
  const float angle = std::acos(Engine::Mathf::Clamp(hit.normal.y / length, -1.0f, 1.0f)) * Engine::Mathf::Rad2Deg;
  return angle <= maxFloorAngle;
}

// Neither the bot's own body nor a trigger area stops it: they are no wall to turn at or climb.
bool AIController::IsSolidHit(const RaycastHit2D& hit) const {
  return !IsOwn(*hit.collider) && !hit.collider->isTrigger();
}

std::optional<Vec2> AIController::CheckCeiling(float height) const {
  for (const RaycastHit2D& hit : scene().physics().RaycastAll(ProbeOrigin(), kUp, height)) {
    if (IsWorldHit(hit)) return hit.point;
  }
  return std::nullopt;
}

bool AIController::HasGroundBelow() const {
  // Steeper surfaces on the way down are passed over; one level world surface at any depth is
  // enough.
  for (const RaycastHit2D& hit : scene().physics().RaycastAll(ProbeOrigin(), kDown, PhysicsWorld::kUnlimited)) {
    if (IsWorldHit(hit) && IsFloor(hit)) return true;
  }
  return false;
}

bool AIController::SideHasGround(int side) const {
  const Vec2 at = ProbeOrigin();
  // Side 0 probes straight below the origin, which is what DoMove gets while its direction is 0.
  // Ground deeper than maxJumpHeight below the start does not count.
  const Vec2 from(at.x + static_cast<float>(side) * sideGroundCheckerOffset, at.y + kSideGroundLift);
  for (const RaycastHit2D& hit : scene().physics().RaycastAll(from, kDown, maxJumpHeight)) {
    if (IsWorldHit(hit)) return true;
  }
  return false;
}

Engine::RayBatch AIController::ScanBox(Vec2 corner, Vec2 otherCorner) const {
  const Vec2 margin(kScanBoxMargin);
  return scene().physics().RaysWithin(glm::min(corner, otherCorner) - margin, glm::max(corner, otherCorner) + margin);
}

bool AIController::SideHasWall(int side) const {
  if (colliderHeight <= 0.0f) return false;
  const Vec2 at = ProbeOrigin();
  const Vec2 direction = Vec2(transform().right()) * static_cast<float>(side);
  const Vec2 reach = Engine::Mathf::Normalize(direction) * wallCheckerDistance;
  const Engine::RayBatch rays = ScanBox(at, at + Vec2(0.0f, colliderHeight) + reach);
  for (float h = 0.0f; h < colliderHeight; h += kProbeStep) {
    for (const RaycastHit2D& hit : rays.RaycastAll({at.x, at.y + h}, direction, wallCheckerDistance)) {
      if (IsSolidHit(hit)) return true;
    }
  }
  return false;
}

bool AIController::SideHasGap(int side) const {
  if (maxJumpDistance <= 0.0f) return false;
  const Vec2 at = ProbeOrigin();
  const float s = static_cast<float>(side);
  const Engine::RayBatch rays = ScanBox({at.x + s * sideGroundCheckerOffset, at.y - maxJumpHeight},
                                        {at.x + s * (sideGroundCheckerOffset + maxJumpDistance), at.y});
  for (float d = 0.0f; d < maxJumpDistance; d += kProbeStep) {
    const Vec2 from(at.x + s * (sideGroundCheckerOffset + d), at.y);
    for (const RaycastHit2D& hit : rays.RaycastAll(from, kDown, maxJumpHeight)) {
      if (IsWorldHit(hit)) return true;
    }
  }
  return false;
}

bool AIController::CanLandSide(int side) {
  // Points 45 degrees down to the given side.
  const Vec2 direction = Engine::Mathf::Normalize(Vec2(static_cast<float>(side), -1.0f));
  for (const RaycastHit2D& hit : scene().physics().RaycastAll(ProbeOrigin(), direction, PhysicsWorld::kUnlimited)) {
    if (!IsWorldHit(hit)) continue;
    // The first world hit decides. Its point is stored even when too steep, but DoMove steers by
    // it only after this method has returned true.
    lastLandHitPos = hit.point;
    return IsFloor(hit);
  }
  return false;
}

bool AIController::CanJumpUpOntoAPlatform(int side) {
  const Vec2 at = ProbeOrigin();
  const std::optional<Vec2> ceiling = CheckCeiling(static_cast<float>(Engine::Mathf::RoundToInt(maxJumpHeight)));
  const float top = ceiling ? ceiling->y : at.y + maxJumpHeight;
  if (!ceiling) doMoveDiry = 0;
  if (maxJumpHeight < 0.0f) return false;

  const Vec2 direction(static_cast<float>(side), 0.0f);
  const Engine::RayBatch rays = ScanBox(at, at + Vec2(direction.x * wallCheckerDistance, maxJumpHeight));
  std::optional<Vec2> wall;
  float clear = 0.0f;
  for (float h = 0.0f; h <= maxJumpHeight; h += kProbeStep) {
    bool blocked = false;
    for (const RaycastHit2D& hit : rays.RaycastAll({at.x, at.y + h}, direction, wallCheckerDistance)) {
      if (!IsSolidHit(hit)) continue;
      blocked = true;
      if (!wall && IsWorldHit(hit)) wall = hit.point;
      if (wall) break;
    }
    if (!blocked && wall) clear = h;
  }
  if (clear == 0.0f || !wall) return false;

  std::optional<RaycastHit2D> platform;
  const Vec2 from(wall->x + static_cast<float>(side) * kBeyondWall, at.y + clear);
  for (const RaycastHit2D& hit : scene().physics().RaycastAll(from, kDown, PhysicsWorld::kUnlimited)) {
    if (!IsSolidHit(hit)) continue;
    platform = hit;
    break;
  }
  if (!platform || platform->point.y > at.y + maxJumpHeight) return false;
  lastFoundPlatformHeight = platform->point.y;
  return top - platform->point.y >= colliderHeight && top > platform->point.y;
}

void AIController::Jump() {
  // A call in the air changes nothing, so the count grows only with jumps asked of the combatant.
  if (!player || !player->movementController || !player->movementController->isGrounded) return;
  ++doMoveDiry;
  player->Jump();
}

void AIController::DoMove(Vec3 destination) {
  if (!player || !player->movementController) return;
  if (!bodyMeasured_) MeasureBody();
  const Vec2 at = ProbeOrigin();
  const float x = at.x;
  const float y = at.y;
  const float dx = destination.x;
  const float dy = destination.y;
  const auto toward = [&] { return dx > x ? 1 : -1; };

  // Standing on ground drops all airborne state, so each jump or fall starts from a clean slate.
  if (player->movementController->isGrounded) {
    readyToLand = false;
    leftPlatform = false;
    lastFoundPlatformHeight.reset();
    lastLandHitPos.reset();
    // Idling needs a weapon in hand; an unarmed bot keeps moving even with doIdle set.
    if (doIdle && player->curWeapon) {
      doMoveDir = 0;
    } else if (SideHasGround(doMoveDir)) {
      // Nearly level with the destination in x but more than a body height off in y, walking on
      // would not help, so callers are sent to the wander point for 1 to 2 seconds. With y 10 and
      // height 1.7, a destination at 12 qualifies.
      if (std::fabs(dx - x) < 1.0f && (dy < y - colliderHeight || dy > y + colliderHeight)) {
        wanderDelay = app().random().Range(1.0f, 2.0f);
      } else if (SideHasWall(doMoveDir)) {
        if (CanJumpUpOntoAPlatform(doMoveDir)) {
          Jump();
        } else {
          doMoveDir = -doMoveDir;
        }
      } else if (dy > y && CanJumpUpOntoAPlatform(doMoveDir)) {
        Jump();
      } else {
        doMoveDir = toward();
      }
    } else if (SideHasGap(doMoveDir)) {
      // No ground next to the bot but some farther out within jumping distance: leap across.
      Jump();
    } else if (CanJumpUpOntoAPlatform(doMoveDir)) {
      doMoveDir = toward();
      Jump();
    } else {
      // Neither ground, a far side nor a platform this way, so it turns back from the edge.
      doMoveDir = -doMoveDir;
    }
  } else if (!leftPlatform) {
    const Engine::Rigidbody2D* body = player->movementController->rg;
    const bool rising = body && body->velocity().y > 0.0f;
    // While it rises, or still has ground on the side it came from, the bot counts as not yet
    // clear of the platform.
    if (!rising && !SideHasGround(-doMoveDir)) {
      // If a platform was sighted before take-off, its height has to be reached first.
      leftPlatform = !lastFoundPlatformHeight || y >= *lastFoundPlatformHeight;
    }
  } else if (!readyToLand) {
    // Direction 0 would cast the landing ray straight down, so a side is picked.
    if (doMoveDir == 0) doMoveDir = 1;
    if (CanLandSide(doMoveDir)) {
      readyToLand = true;
      doMoveDir = toward();
    } else {
      // With no landing found, it heads away from the destination, and the next call probes that
      // side.
      doMoveDir = -toward();
    }
  } else if (std::fabs(x - dx) < 0.1f || HasGroundBelow()) {
    // Over the destination or over any level floor, it stops steering and drops straight down.
    doMoveDir = 0;
  } else if (lastLandHitPos) {
    doMoveDir = lastLandHitPos->x > x ? 1 : -1;
  }

  // The aim follows the way while moving; Attack aims at the enemy itself only when it returns
  // without calling DoMove.
  targetAimPos = destination;
  xMovement = static_cast<float>(doMoveDir);
  yMovement = static_cast<float>(doMoveDiry);
}

}  // namespace Orvane
