#include "game/fx/Motion.h"

#include <cmath>
#include <numbers>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/render/Renderable.h"

namespace Orvane {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
}

void Motion::Awake() {
  Engine::Transform& t = transform();
  restPosition_ = t.localPosition();
  restScale_ = t.localScale();
  const Engine::Quat q = t.localRotation();
  restAngle_ = 2.0f * std::atan2(q.z, q.w) * Engine::Mathf::Rad2Deg;
  const Engine::Vec3 at = t.position();
  lastX_ = at.x;
  const float seed = at.x * 0.618034f + at.y * 0.381966f;
  phase_ = seed - std::floor(seed);
  for (Engine::Renderable* r : object().GetComponentsInChildren<Engine::Renderable>(true)) {
    drawn_.push_back({r, static_cast<float>(r->color.a)});
  }
}

void Motion::Update() {
  const float time = static_cast<float>(app().time().time);
  Engine::Transform& t = transform();
  if (bob != Engine::Vec2(0.0f)) {
    const float wave = std::sin(kTwoPi * (time / bobPeriod + phase_));
    t.SetLocalPosition(restPosition_ + Engine::Vec3(bob * wave, 0.0f));
  }
  if (roll > 0.0f) {
    // Rolling to the right turns clockwise; a jump to a far place (a respawn) is not a roll.
    const float x = t.position().x;
    const float moved = x - lastX_;
    lastX_ = x;
    if (std::fabs(moved) < 4.0f * roll) rolled_ = std::fmod(rolled_ - moved / roll * Engine::Mathf::Rad2Deg, 360.0f);
  }
  if (spin != 0.0f || roll > 0.0f) {
    const float spun = spin != 0.0f ? spin * time + 360.0f * phase_ : 0.0f;
    t.SetLocalRotation(Engine::Mathf::FromEulerZ(restAngle_ + spun + rolled_));
  }
  if (pulseScale != 0.0f || pulseAlpha != 0.0f) {
    const float wave = 0.5f + 0.5f * std::sin(kTwoPi * (time / pulsePeriod + phase_));  // 0..1
    if (pulseScale != 0.0f) {
      const float grow = 1.0f + pulseScale * (2.0f * wave - 1.0f);
      t.SetLocalScale(Engine::Vec3(restScale_.x * grow, restScale_.y * grow, restScale_.z));
    }
    if (pulseAlpha != 0.0f) {
      const float keep = 1.0f - pulseAlpha * (1.0f - wave);
      for (const Drawn& d : drawn_) d.renderable->color.a = static_cast<uint8_t>(std::lround(d.alpha * keep));
    }
  }
}

}  // namespace Orvane
