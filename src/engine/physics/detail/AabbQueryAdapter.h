#pragma once
// Internal: a Box2D AABB-query callback calling a function object.
#include <box2d/box2d.h>

namespace Engine::detail {

template <class F>
class AabbQueryAdapter final : public b2QueryCallback {
 public:
  explicit AabbQueryAdapter(F f) : f_(std::move(f)) {}
  bool ReportFixture(b2Fixture* fixture) override { return f_(fixture); }

 private:
  F f_;
};

}  // namespace Engine::detail
