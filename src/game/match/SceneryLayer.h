#pragma once
// One layer of a map's backdrop: flat shapes (convex pieces) and small lights in the layer's own space, drawn
// with parallax: at `depth` 0 the layer moves with the world, at 1 it stays with the view, in between it
// slides behind the playing area as the camera moves, so far things seem far. Lights twinkle or blink, and a
// layer may drift sideways (clouds), wrapping around its width. Built once; drawing allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderable.h"

namespace Orvane {

class SceneryLayer : public Engine::Renderable {
 public:
  /// A small light: a dot with a soft glow, its alpha swinging down by `flicker` over `period` seconds.
  struct Light {
    Engine::Vec2 at{0.0f};
    float size = 0.05f;
    Engine::Color color = Engine::Color::White();
    float glow = 0.0f;  ///< radius of the soft glow around it (0: none)
    float period = 3.0f;
    float phase = 0.0f;
    float flicker = 0.5f;
  };
  /// A soft glow with an optional solid core (a moon, a furnace's light).
  struct Glow {
    Engine::Vec2 at{0.0f};
    float radius = 1.0f;
    Engine::Color color = Engine::Color::White();
    float core = 0.0f;
    Engine::Color coreColor = Engine::Color::White();
  };

  /// 0: moves with the world; 1: stays with the view.
  float depth = 0.5f;
  /// Where the layer sits when the view is centred on it (the map's centre).
  Engine::Vec2 anchor{0.0f};
  /// Units per second sideways, wrapping every `wrap` units (0: no drift).
  float drift = 0.0f;
  float wrap = 0.0f;

  void AddPiece(std::span<const Engine::Vec2> points, Engine::Color color);
  void AddQuad(Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c, Engine::Vec2 d, Engine::Color color);
  void AddRect(Engine::Vec2 min, Engine::Vec2 max, Engine::Color color);
  void AddLight(const Light& light) { lights_.push_back(light); }
  void AddGlow(const Glow& glow) { glows_.push_back(glow); }
  int pieceCount() const { return static_cast<int>(colors_.size()); }

  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

 private:
  std::vector<Engine::Vec2> points_;  ///< every piece's corners, one after another
  std::vector<uint16_t> counts_;      ///< corners per piece
  std::vector<Engine::Color> colors_;
  std::vector<Engine::Vec2> boxes_;   ///< per piece: min and max corner, for leaving out what is off view
  std::vector<Light> lights_;
  std::vector<Glow> glows_;
  mutable std::vector<Engine::Vec2> scratch_;
  mutable Engine::MeshBuilder mesh_;
};

}  // namespace Orvane
