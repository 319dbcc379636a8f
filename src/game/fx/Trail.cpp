#include "game/fx/Trail.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Transform.h"

namespace Orvane {

void Trail::OnEnable() {
  path_.clear();
  path_.reserve(kMaxPoints);
  now_ = app().time().time;
}

void Trail::DropOld(double now) {
  const auto fresh = std::find_if(path_.begin(), path_.end(), [&](const Point& p) { return now - p.time < seconds; });
  path_.erase(path_.begin(), fresh);
}

void Trail::LateUpdate() {
  now_ = app().time().time;
  DropOld(now_);
  const Engine::Vec2 here(transform().position());
  if (!path_.empty() && glm::length(here - path_.back().at) < minSpacing) return;
  if (static_cast<int>(path_.size()) >= kMaxPoints) path_.erase(path_.begin());
  path_.push_back({here, now_});
}

void Trail::Draw(Engine::Painter& painter, const Engine::Projection& projection) const {
  if (path_.empty() || !(seconds > 0.0f) || color.a == 0) return;
  // The spine runs from the head (where the object is drawn now) back to the oldest point still kept.
  spine_.clear();
  ages_.clear();
  spine_.emplace_back(transform().position());
  ages_.push_back(0.0f);
  for (auto p = path_.rbegin(); p != path_.rend(); ++p) {
    const float age = static_cast<float>(now_ - p->time) / seconds;
    if (age >= 1.0f) break;
    if (glm::length(p->at - spine_.back()) < 1e-4f) continue;
    spine_.push_back(p->at);
    ages_.push_back(std::max(age, ages_.back()));
  }
  if (spine_.size() < 2) return;
  mesh_.Begin(projection);
  const auto side = [&](size_t i) {
    const Engine::Vec2 a = spine_[i == 0 ? 0 : i - 1];
    const Engine::Vec2 b = spine_[i + 1 < spine_.size() ? i + 1 : i];
    const Engine::Vec2 along = b - a;
    const float length = glm::length(along);
    const Engine::Vec2 normal = length > 0.0f ? Engine::Vec2(-along.y, along.x) / length : Engine::Vec2(0.0f, 1.0f);
    const float half = 0.5f * (width + (endWidth - width) * ages_[i]);
    return normal * half;
  };
  for (size_t i = 0; i + 1 < spine_.size(); ++i) {
    const Engine::Vec2 s0 = side(i);
    const Engine::Vec2 s1 = side(i + 1);
    const Engine::Color c0 = Engine::Color::Lerp(headColor, endColor, ages_[i]) * color;
    const Engine::Color c1 = Engine::Color::Lerp(headColor, endColor, ages_[i + 1]) * color;
    mesh_.AddQuad({spine_[i] - s0, spine_[i + 1] - s1, spine_[i + 1] + s1, spine_[i] + s0}, {c0, c1, c1, c0});
  }
  mesh_.Draw(painter);
}

}  // namespace Orvane
