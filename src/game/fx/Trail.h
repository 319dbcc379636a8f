#pragma once
// A streak left behind a moving object: where it was over the last `seconds`, drawn as a band from the object back
// along its path, `width` wide and `headColor` at the head, narrowing to `endWidth` and fading to `endColor` at the
// tail, both tinted by the renderer's `color` (so a fading effect fades its streak). The path is kept in world space,
// so the streak stays where the object went; once the object stops, the streak draws in after it. Each activation
// starts a fresh path (a pooled projectile's new flight).
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderable.h"

namespace Orvane {

class Trail : public Engine::Renderable {
 public:
  /// Most points of the path kept; past it the oldest goes.
  static constexpr int kMaxPoints = 64;

  /// Seconds a point of the path stays.
  float seconds = 0.15f;
  float width = 0.06f;
  float endWidth = 0.0f;
  Engine::Color headColor = Engine::Color::White();
  Engine::Color endColor{255, 255, 255, 0};
  /// Points closer than this to the last one kept are not kept (a slow object's streak stays light).
  float minSpacing = 0.02f;

  /// Points of the path now kept.
  int pointCount() const { return static_cast<int>(path_.size()); }

  void OnEnable() override;
  void LateUpdate() override;
  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

 private:
  struct Point {
    Engine::Vec2 at;
    double time;
  };
  void DropOld(double now);

  std::vector<Point> path_;  ///< oldest first
  double now_ = 0.0;
  mutable std::vector<Engine::Vec2> spine_;
  mutable std::vector<float> ages_;
  mutable Engine::MeshBuilder mesh_;
};

}  // namespace Orvane
