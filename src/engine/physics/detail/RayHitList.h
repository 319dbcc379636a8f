#pragma once
// Internal: how a multi-hit ray gathers its hits, shared by the world's RaycastAll and RayBatch so both report
// alike: colliders containing the origin first (distance 0, in the order found), then the others each once at its
// nearest piece, nearest first.
#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

#include "engine/physics/RaycastHit2D.h"

namespace Engine::detail {

class RayHitList {
 public:
  RayHitList(Vec2 origin, Vec2 direction, float length) : origin_(origin), direction_(direction), length_(length) {}

  /// A collider containing the origin; later pieces of a collider already listed are passed over.
  void AddInside(Collider2D* collider) {
    if (Holds(collider)) return;
    hits_.push_back({collider, origin_, -direction_, origin_, 0.0f, 0.0f});
    inside_ = hits_.size();
  }

  /// A piece of a collider met by the ray at `fraction` of its length, at `point`.
  void AddHit(Collider2D* collider, b2Vec2 point, b2Vec2 normal, float fraction) {
    const RaycastHit2D hit{collider, {point.x, point.y}, {normal.x, normal.y}, {point.x, point.y},
                           fraction * length_, fraction};
    const auto same = std::find_if(hits_.begin(), hits_.end(), [&](const auto& h) { return h.collider == collider; });
    if (same == hits_.end()) {
      hits_.push_back(hit);
    } else if (same - hits_.begin() >= static_cast<std::ptrdiff_t>(inside_) && hit.distance < same->distance) {
      *same = hit;
    }
  }

  /// The hits, those met along the ray sorted by distance (ties keep the order they were found in).
  std::vector<RaycastHit2D> Take() {
    std::stable_sort(hits_.begin() + static_cast<std::ptrdiff_t>(inside_), hits_.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    return std::move(hits_);
  }

 private:
  bool Holds(const Collider2D* collider) const {
    return std::any_of(hits_.begin(), hits_.end(), [&](const auto& h) { return h.collider == collider; });
  }

  Vec2 origin_;
  Vec2 direction_;
  float length_;
  size_t inside_ = 0;
  std::vector<RaycastHit2D> hits_;
};

}  // namespace Engine::detail
