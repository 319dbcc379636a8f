#pragma once
// How a map looks, as content (the "art" section of a map file): its sky, soft lights (a moon, a furnace's
// glow), stars, layers of scenery drawn with parallax behind the playing area (ridges, mesas, towers, a
// foundry's stacks, drifting clouds), the style of its platforms, walls and jump pads, and particles that
// drift through it. All of it flat shapes and soft light, in the title screen's style; the layers are made
// from a seed, so every peer and every run draws the same map.
//
//   "art": {"sky": {"top": "#080A14", "horizon": "#2A2046", "horizonY": -4, "height": 22},
//           "stars": {"count": 60, "color": "#ECF0FF", "above": 2},
//           "lights": [{"at": [20, 16], "radius": 6, "color": "#D6E0FF30", "core": 1, "coreColor": "#D6E0FFD0"}],
//           "layers": [{"kind": "ridge", "depth": 0.85, "color": "#151A33", "rim": "#2A3160", "base": -6,
//                       "height": [3, 8], "width": [2, 5], "seed": 1}, ...],
//           "platforms": {"fill": ..., "top": ..., "edge": ..., "shade": ..., "detailColor": ..., "detail": "rivets"},
//           "walls": {...}, "pads": "#5CFFB0", "ambient": [{"name": "Embers", "particles": {...}}]}
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/render/Color.h"
#include "game/fx/LookNode.h"
#include "game/match/BlockLook.h"
#include "game/session/JsonData.h"

namespace Engine {
class Object;
class Scene;
class Transform;
}  // namespace Engine

namespace Orvane {

struct MapData;

struct MapArt {
  enum class LayerKind { Ridge, Mesas, Towers, Stacks, Clouds };

  struct Layer {
    LayerKind kind = LayerKind::Ridge;
    float depth = 0.5f;
    Engine::Color color{20, 24, 42, 255};
    /// Ridges and mesas: the lit rim; towers and stacks: their windows and lamps.
    Engine::Color rim{40, 48, 90, 255};
    /// World y of the layer's foot and the range of its heights and widths.
    float base = 0.0f;
    Engine::Vec2 height{2.0f, 6.0f};
    Engine::Vec2 width{2.0f, 5.0f};
    /// Clouds: how many and how fast they drift.
    int count = 6;
    float drift = 0.0f;
    uint32_t seed = 1;
  };
  struct Light {
    Engine::Vec2 at{0.0f};
    float radius = 4.0f;
    Engine::Color color{255, 255, 255, 40};
    float core = 0.0f;
    Engine::Color coreColor = Engine::Color::White();
    float depth = 0.9f;
  };

  Engine::Color skyTop{8, 10, 20, 255};
  Engine::Color skyHorizon{40, 34, 70, 255};
  float horizonY = 0.0f;
  float skyHeight = 20.0f;
  int stars = 50;
  Engine::Color starColor{236, 240, 255, 200};
  /// Stars only above this world y.
  float starsAbove = 0.0f;
  std::vector<Light> lights;
  std::vector<Layer> layers;
  BlockStyle platforms;
  BlockStyle walls;
  Engine::Color pads{92, 255, 176, 255};
  /// What moves through the playing area by itself (embers, dust, snow), placed from the map's centre.
  std::vector<LookNode> ambient;

  /// Reads the section; on a fault returns false with `error` naming the field.
  static bool Read(const JsonData::Json& json, MapArt& art, std::string& error);

  /// Builds the map's backdrop and drifting particles under its root.
  void BuildBackdrop(Engine::Scene& scene, Engine::Transform& root, const MapData& map) const;
  /// Dresses a platform or wall object of `size`, and a jump pad of `size`.
  void DressBlock(Engine::Object& block, Engine::Vec2 size, bool wall) const;
  void DressPad(Engine::Object& pad, Engine::Vec2 size) const;
};

}  // namespace Orvane
