/*
 * Computes the circle for any time from a growing list of stages instead of advancing it frame by
 * frame. At appends stages with Next until the newest one reaches past the asked time, finds the
 * stage that holds it and lets StateAt interpolate. All stages share one generator, so they must
 * be drawn once each and in list order for equal seeds to give equal courses.
 */
#include "game/match/CircleSchedule.h"

#include <algorithm>
#include <cmath>

namespace Orvane {

namespace {

// The size moves as the vector (diameter, diameter): its length changes by sqrt(2) per unit of diameter.
constexpr float kSizeVectorPerDiameter = 1.41421356f;

// `from` moved towards `to` by `distance`, never past it.
Engine::Vec2 Towards(Engine::Vec2 from, Engine::Vec2 to, float distance) {
  const Engine::Vec2 gap = to - from;
  const float length = glm::length(gap);
  if (length <= distance || length <= 0.0f) return to;
  return from + gap * (distance / length);
}

float Towards(float from, float to, float distance) { return Engine::Mathf::MoveTowards(from, to, distance); }

}  // namespace

double CircleStage::MoveSeconds(float speed) const {
  // Centre and size move at the same time, so the longer way decides. A diameter going from 130 to
  // 110 is 28.28 units of size vector, about 56.6 s at speed 0.5.
  const double way = std::max<double>(glm::length(toCenter - fromCenter),
                                      kSizeVectorPerDiameter * std::fabs(toDiameter - fromDiameter));
  if (way == 0.0) return 0.0;
  // Tested after the zero way, so a stage with nothing to move still ends at speed 0. Otherwise
  // zero, negative or NaN speed makes the stage endless.
  if (!(speed > 0.0f) || !std::isfinite(speed)) return std::numeric_limits<double>::infinity();
  return way / speed;
}

CircleState CircleStage::StateAt(double since, float speed) const {
  since = std::clamp(since, 0.0, wait + MoveSeconds(speed));
  CircleState state;
  state.stage = index;
  state.targetCenter = toCenter;
  state.targetDiameter = toDiameter;
  state.shrinkTimer = static_cast<float>(wait - since);
  // Ten seconds after the wait at speed 0.5, `moved` is 5: the centre travels up to 5 units and
  // the diameter changes by up to 3.54.
  const float moved = since > wait ? static_cast<float>((since - wait) * speed) : 0.0f;
  state.center = Towards(fromCenter, toCenter, moved);
  state.diameter = Towards(fromDiameter, toDiameter, moved / kSizeVectorPerDiameter);
  return state;
}

CircleSchedule::CircleSchedule(const CircleSettings& settings, uint64_t seed)
    : settings_(settings), seed_(seed), random_(seed) {
  stages_.push_back(First(settings_));
}

CircleStage CircleSchedule::First(const CircleSettings& settings) {
  CircleStage first;
  first.wait = settings.firstWait;
  first.fromCenter = first.toCenter = settings.center;
  first.fromDiameter = settings.diameter;
  first.toDiameter = settings.firstTargetDiameter;
  return first;
}

CircleStage CircleSchedule::Next(const CircleStage& stage, Engine::Random& random, const CircleSettings& settings) {
  CircleStage next;
  next.index = stage.index + 1;
  next.start = stage.End(settings.shrinkSpeed);
  next.fromCenter = stage.toCenter;
  next.fromDiameter = stage.toDiameter;
  const float r = random.Range(settings.stageShrink.x, settings.stageShrink.y);
  next.toDiameter = stage.toDiameter - 2.0f * r;
  // With the defaults, a diameter of 9 and r = 4 give 1, which becomes 2; from 2 every further
  // draw lands at 2 again.
  if (next.toDiameter < settings.floorBelow) next.toDiameter = settings.floorDiameter;
  const float dx = random.Range(-r, r);
  const float dy = random.Range(-r, r);
  next.toCenter = glm::clamp(stage.toCenter + Engine::Vec2(dx, dy), settings.areaMin, settings.areaMax);
  next.wait = random.Range(settings.stageWait.x, settings.stageWait.y);
  return next;
}

CircleState CircleSchedule::At(double t) {
  t = std::max(t, 0.0);
  const float speed = settings_.shrinkSpeed;
  while (stages_.back().End(speed) <= t && static_cast<int>(stages_.size()) < kMaxStages) {
    stages_.push_back(Next(stages_.back(), random_, settings_));
  }
  // The stage that holds t: the last that has begun (usually the newest).
  auto stage = std::find_if(stages_.rbegin(), stages_.rend(), [t](const CircleStage& s) { return s.start <= t; });
  const CircleStage& s = stage == stages_.rend() ? stages_.front() : *stage;
  return s.StateAt(t - s.start, speed);
}

}  // namespace Orvane
