#pragma once
// Draws a circle of the damage circle: a ring of diameter = the object's x scale around its position, and
// optionally the world outside it tinted (the dead zone): a band just outside the ring in `edge`, fading into
// `outside` farther out, the tint's alpha pulsing, and a soft light just inside the ring, so that the wall reads
// from either side. All of it is flat triangles (no soft glows): wedges from the ring out past the screen's
// farthest corner, those off the screen skipped. Widths stay in world units whatever the scale, and the ring
// has enough segments to look round at any size.
#include <span>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/Renderable.h"

namespace Orvane {

class ZoneCircleRenderer : public Engine::Renderable {
 public:
  /// Ring thickness in world units (at least one pixel).
  float ringWidth = 0.12f;
  /// Colour laid over the world outside the circle; alpha 0 draws none (nor the bands).
  Engine::Color outside{0, 0, 0, 0};
  /// The band just outside the ring, fading into `outside` over `band` world units.
  Engine::Color edge{0, 0, 0, 0};
  float band = 0.0f;
  /// The light just inside the ring, fading to nothing over `innerBand` world units; alpha 0: none.
  Engine::Color inner{0, 0, 0, 0};
  float innerBand = 0.0f;
  /// Share (0..1) by which the outside's alpha dips once every `pulsePeriod` seconds.
  float pulse = 0.0f;
  float pulsePeriod = 1.6f;

  /// Radius in world units: half the object's x scale.
  float radius() const;
  /// The share of the outside's alpha shown now (1 - pulse at the dip).
  float pulseLevel() const { return level_; }
  void Update() override;
  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

 private:
  /// Whether any of the quad's bounds lie on the screen.
  static bool Shown(const Engine::Painter& painter, std::span<const Engine::Vec2> quad);
  /// Adds the band between two radii (screen pixels) around `center`, coloured from `atFrom` to `atTo`.
  void AddBand(const Engine::Painter& painter, Engine::Vec2 center, float from, float to, Engine::Color atFrom,
               Engine::Color atTo) const;

  float level_ = 1.0f;
  mutable std::vector<Engine::Vec2> ring_;  ///< unit directions, then the ring's points
  mutable std::vector<Engine::Vec2> bandPoints_;
  mutable std::vector<Engine::Color> bandColors_;
  mutable std::vector<int> bandIndices_;
};

}  // namespace Orvane
