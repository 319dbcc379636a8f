#pragma once
// Internal: a Box2D ray-cast callback calling a function object.
#include <box2d/box2d.h>

namespace Engine::detail {

template <class F>
class RayCastAdapter final : public b2RayCastCallback {
 public:
  explicit RayCastAdapter(F f) : f_(std::move(f)) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    return f_(fixture, point, normal, fraction);
  }

 private:
  F f_;
};

}  // namespace Engine::detail
