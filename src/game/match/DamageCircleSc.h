#pragma once
// The match scene's safe circle: moves and scales its child "circle" (the "SafeZone" trigger area that
// combatants leave and enter) and places the marker "TargetCircle" on the next circle. Its course is the shown
// map's CircleSchedule on the shared match clock, seeded from the room's "gameStartTime", so every peer shows
// the same circle at the same match time; before the match starts it holds its first circle.
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "game/match/CircleSchedule.h"
#include "game/match/MatchDumpSource.h"

namespace Engine {
class Scene;
}

class DamageCircleSc : public Engine::Component, public Orvane::MatchDumpSource {
 public:
  static constexpr const char* kCircleChild = "circle";
  static constexpr const char* kTargetCircle = "TargetCircle";

  /// The marker of the next circle; the combatants read its position and x scale.
  Engine::Transform* targetCircleTransform = nullptr;

  /// The circle of the current application's scene, or none.
  static DamageCircleSc* instance();
  /// Builds the circle, its "circle" child (trigger tagged "SafeZone" on "Ignore Raycast", ring and dead-zone
  /// tint) and the "TargetCircle" marker in `scene`.
  static DamageCircleSc& Build(Engine::Scene& scene);

  /// Follows the circle of `settings` from now on (the match manager's shown map's, unless given).
  void Configure(const Orvane::CircleSettings& settings);
  const Orvane::CircleSettings& settings() const { return settings_; }
  /// The course shown, at match time `t`; the start before the match has a clock.
  Orvane::CircleState CourseAt(double t);

  void Awake() override;
  void Update() override;

  void SetCircleSize(Engine::Vec3 position, Engine::Vec3 size);
  void SetTargetCircle(Engine::Vec3 position, Engine::Vec3 size, float shrinkTimer);
  /// Whether `position` lies farther from the centre than half the diameter.
  bool IsOutsideCircle(Engine::Vec3 position) const;
  static bool IsOutsideCircle_Static(Engine::Vec3 position);

  Engine::Vec3 circlePosition() const { return circlePosition_; }
  Engine::Vec3 circleSize() const { return circleSize_; }
  Engine::Vec3 targetCirclePosition() const { return targetCirclePosition_; }
  Engine::Vec3 targetCircleSize() const { return targetCircleSize_; }
  float shrinkTimer() const { return shrinkTimer_; }
  int stage() const { return stage_; }
  /// The seed of the course shown: the bits of the match clock's origin; none before the match started.
  std::optional<uint64_t> seed() const;

  /// The circle's centre, radius, stage and target, under "circle".
  void AddToDump(nlohmann::ordered_json& match) const override;

 private:
  /// The match time and the seed the course follows; none before the match has a clock.
  std::optional<std::pair<double, uint64_t>> MatchClock() const;
  void Show(const Orvane::CircleState& state);

  Engine::Transform* circleTransform_ = nullptr;
  float shrinkTimer_ = 0.0f;
  Engine::Vec3 circleSize_{0.0f};
  Engine::Vec3 circlePosition_{0.0f};
  Engine::Vec3 targetCircleSize_{0.0f};
  Engine::Vec3 targetCirclePosition_{0.0f};
  int stage_ = 0;
  bool configured_ = false;
  Orvane::CircleSettings settings_;
  std::optional<Orvane::CircleSchedule> schedule_;
};
