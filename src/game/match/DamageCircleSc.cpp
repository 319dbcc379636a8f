#include "game/match/DamageCircleSc.h"

#include <bit>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/ZoneCircleRenderer.h"
#include "game/session/GameApplication.h"
#include "game/session/Tags.h"

namespace {

using Orvane::CircleSchedule;
using Orvane::CircleState;

// Drawn over the world, so that everything outside the circle shows tinted.
constexpr int kSortingOrder = 40;
constexpr Engine::Color kRingColor{255, 96, 104, 240};
constexpr Engine::Color kOutsideTint{200, 24, 56, 86};
// The wall of the dead zone: stronger just outside the ring, a faint light just inside it.
constexpr Engine::Color kEdgeTint{255, 60, 80, 150};
constexpr float kEdgeBand = 0.9f;
constexpr Engine::Color kInnerLight{255, 90, 100, 70};
constexpr float kInnerBand = 0.45f;
// The outside's tint dips by this share once a period: the dead zone breathes.
constexpr float kPulse = 0.35f;
constexpr float kPulsePeriod = 1.6f;
constexpr Engine::Color kTargetRingColor{255, 255, 255, 140};

nlohmann::ordered_json Pair(Engine::Vec3 v) { return nlohmann::ordered_json::array({v.x, v.y}); }

}  // namespace

DamageCircleSc* DamageCircleSc::instance() {
  return Orvane::GameApplication::Current().scene().FindObjectOfType<DamageCircleSc>();
}

DamageCircleSc& DamageCircleSc::Build(Engine::Scene& scene) {
  Engine::Object& root = scene.CreateObject("DamageCircle");
  Engine::Object& circle = scene.CreateObject(kCircleChild, &root.transform());
  circle.SetTag(Orvane::Tags::kSafeZone);
  // Ground probes and sight lines look through the zones.
  circle.SetLayer(Engine::LayerMask::kIgnoreRaycastLayer);
  auto& area = circle.AddComponent<Engine::CircleCollider2D>();
  area.SetRadius(0.5f);
  area.SetTrigger(true);
  auto& ring = circle.AddComponent<Orvane::ZoneCircleRenderer>();
  ring.color = kRingColor;
  ring.outside = kOutsideTint;
  ring.edge = kEdgeTint;
  ring.band = kEdgeBand;
  ring.inner = kInnerLight;
  ring.innerBand = kInnerBand;
  ring.pulse = kPulse;
  ring.pulsePeriod = kPulsePeriod;
  ring.sortingOrder = kSortingOrder;

  Engine::Object& target = scene.CreateObject(kTargetCircle);
  auto& marker = target.AddComponent<Orvane::ZoneCircleRenderer>();
  marker.color = kTargetRingColor;
  marker.ringWidth = 0.06f;
  marker.sortingOrder = kSortingOrder;

  auto& sc = root.AddComponent<DamageCircleSc>();
  sc.targetCircleTransform = &target.transform();
  return sc;
}

void DamageCircleSc::Awake() {
  circleTransform_ = transform().Find(kCircleChild);
  // The first stage is made from the settings without a draw, so the seed given here does not
  // affect the start circle.
  Show(CircleSchedule(settings_, 0).At(0.0));
}

void DamageCircleSc::Configure(const Orvane::CircleSettings& settings) {
  settings_ = settings;
  configured_ = true;
  // CourseAt compares only the seed, so a schedule left in place would go on with the old
  // settings.
  schedule_.reset();
  Show(CircleSchedule(settings_, 0).At(0.0));
}

std::optional<std::pair<double, uint64_t>> DamageCircleSc::MatchClock() const {
  const Orvane::GameManager* gm = Orvane::GameManager::instance();
  // Without the master's clock origin there is no match time (and nothing to seed from).
  if (!gm || !gm->gameStarted || gm->startTime <= 0.0) return std::nullopt;
  const double now = static_cast<Orvane::GameApplication&>(app()).net().ServerTime();
  // The seed is the bit pattern of the double, not its rounded value: origins of 1000.25 and
  // 1000.5 give different courses, while peers holding the same origin get the same one.
  return std::pair{now - gm->startTime, std::bit_cast<uint64_t>(gm->startTime)};
}

std::optional<uint64_t> DamageCircleSc::seed() const {
  if (const auto clock = MatchClock()) return clock->second;
  return std::nullopt;
}

Orvane::CircleState DamageCircleSc::CourseAt(double t) {
  const auto clock = MatchClock();
  const uint64_t seed = clock ? clock->second : 0;
  // The clock's arrival or a new origin changes the seed and rebuilds the course; otherwise the
  // stages already drawn are reused. Without a clock, `t` is ignored and the start is returned.
  if (!schedule_ || schedule_->seed() != seed) schedule_.emplace(settings_, seed);
  return schedule_->At(clock ? t : 0.0);
}

void DamageCircleSc::Update() {
  // Tried again each frame until the manager has a map to offer. An earlier call of Configure sets
  // the flag too, so settings given by hand are not replaced by the map's.
  if (!configured_) {
    const Orvane::GameManager* gm = Orvane::GameManager::instance();
    if (const Orvane::GameMap* map = gm ? gm->ChosenMap() : nullptr) Configure(map->circle);
  }
  const auto clock = MatchClock();
  Show(CourseAt(clock ? clock->first : 0.0));
}

void DamageCircleSc::Show(const CircleState& state) {
  stage_ = state.stage;
  SetCircleSize({state.center, 0.0f}, {state.diameter, state.diameter, 0.0f});
  SetTargetCircle({state.targetCenter, 0.0f}, {state.targetDiameter, state.targetDiameter, 0.0f}, state.shrinkTimer);
}

void DamageCircleSc::SetCircleSize(Engine::Vec3 position, Engine::Vec3 size) {
  circlePosition_ = position;
  circleSize_ = size;
  // The root takes the position and the child only the scale, so the root's own scale stays
  // untouched.
  transform().SetPosition(position);
  // A scale of 0 in z would flatten nothing in the plane, but keeps the transform invertible.
  if (circleTransform_) circleTransform_->SetLocalScale({size.x, size.y, 1.0f});
}

void DamageCircleSc::SetTargetCircle(Engine::Vec3 position, Engine::Vec3 size, float shrinkTimer) {
  targetCirclePosition_ = position;
  targetCircleSize_ = size;
  shrinkTimer_ = shrinkTimer;
  if (targetCircleTransform) {
    targetCircleTransform->SetPosition(position);
    targetCircleTransform->SetLocalScale({size.x, size.y, 1.0f});
  }
}

bool DamageCircleSc::IsOutsideCircle(Engine::Vec3 position) const {
  // Measured in the plane, with z dropped. At a size of 110 the limit is 55, and a point exactly
  // on the edge counts as inside.
  return glm::length(Engine::Vec2(position) - Engine::Vec2(circlePosition_)) > circleSize_.x * 0.5f;
}

bool DamageCircleSc::IsOutsideCircle_Static(Engine::Vec3 position) {
  const DamageCircleSc* circle = instance();
  // Without a circle in the scene no position counts as outside.
  return circle && circle->IsOutsideCircle(position);
}

void DamageCircleSc::AddToDump(nlohmann::ordered_json& match) const {
  // The sign of the timer gives the phase: with a wait of 30 s it is 5 after 25 s (waiting) and -2
  // after 32 s (shrinking). Sizes are diameters and are halved to radii here.
  match["circle"] = {{"center", Pair(circlePosition_)},
                     {"radius", circleSize_.x * 0.5f},
                     {"stage", stage_},
                     {"phase", shrinkTimer_ >= 0.0f ? "waiting" : "shrinking"},
                     {"shrinkTimer", shrinkTimer_},
                     {"target", {{"center", Pair(targetCirclePosition_)}, {"radius", targetCircleSize_.x * 0.5f}}}};
}
