#pragma once
// The safe circle's course through a match as a function of the match clock: stages that each wait, then move
// the circle's centre and size towards a target at a fixed speed, every target after the first drawn from a
// generator seeded with a value every peer shares. So every peer's circle is the same at the same match time,
// however its frames fall.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"

namespace Orvane {

/// How one map's circle shrinks, in world units and seconds (content: a map's "damageCircle").
struct CircleSettings {
  Engine::Vec2 center{0.0f};
  /// Diameter at the start and the first target's, which shares the centre.
  float diameter = 130.0f;
  float firstTargetDiameter = 110.0f;
  /// Seconds before the first stage moves.
  float firstWait = 30.0f;
  /// Speed of the centre and of the size vector (diameter, diameter) towards their targets.
  float shrinkSpeed = 0.5f;
  /// Each later stage draws r in this range: the diameter shrinks by 2r and the centre moves by up to r on each
  /// axis.
  Engine::Vec2 stageShrink{3.0f, 12.0f};
  /// Each later stage waits this many seconds (a range) before it moves.
  Engine::Vec2 stageWait{1.0f, 6.0f};
  /// A target diameter below floorBelow becomes floorDiameter: the last circles only wander.
  float floorBelow = 5.0f;
  float floorDiameter = 2.0f;
  /// Targets' centres are kept within this rectangle (the map's playing area).
  Engine::Vec2 areaMin{-std::numeric_limits<float>::max()};
  Engine::Vec2 areaMax{std::numeric_limits<float>::max()};
};

struct CircleState;

/// One stage: from a circle to a target circle, starting at match time `start`.
struct CircleStage {
  int index = 0;
  double start = 0.0;
  float wait = 0.0f;
  Engine::Vec2 fromCenter{0.0f};
  float fromDiameter = 0.0f;
  Engine::Vec2 toCenter{0.0f};
  float toDiameter = 0.0f;

  /// Seconds of movement: the longer of the centre's way and the size vector's, at `speed`.
  double MoveSeconds(float speed) const;
  /// When both have arrived and the next stage begins.
  double End(float speed) const { return start + wait + MoveSeconds(speed); }
  /// The circle `since` seconds into the stage (held at the end once both have arrived).
  CircleState StateAt(double since, float speed) const;
};

/// The circle at one moment.
struct CircleState {
  int stage = 0;
  Engine::Vec2 center{0.0f};
  float diameter = 0.0f;
  Engine::Vec2 targetCenter{0.0f};
  float targetDiameter = 0.0f;
  /// Seconds until the stage starts moving; negative while it moves.
  float shrinkTimer = 0.0f;
};

class CircleSchedule {
 public:
  /// Stages beyond this many are not drawn: the circle rests where the last one left it.
  static constexpr int kMaxStages = 4096;

  CircleSchedule(const CircleSettings& settings, uint64_t seed);

  /// The circle at match time `t` (seconds; before 0 it is the start). Draws the stages up to `t` once.
  CircleState At(double t);
  const CircleSettings& settings() const { return settings_; }
  uint64_t seed() const { return seed_; }

  /// The stage after `stage`, drawn from `random` in this order: r, the centre's x offset, its y offset, the
  /// wait.
  static CircleStage Next(const CircleStage& stage, Engine::Random& random, const CircleSettings& settings);
  /// The first stage: the start circle towards the first target at the same centre.
  static CircleStage First(const CircleSettings& settings);

 private:
  CircleSettings settings_;
  uint64_t seed_;
  Engine::Random random_;
  std::vector<CircleStage> stages_;
};

}  // namespace Orvane
