#pragma once
// How a platform or wall of a map is drawn: its body, a lit top face, a glowing edge along the top (soft light,
// fading upwards), a shaded underside and the details of the map's style along its face.
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderable.h"

namespace Orvane {

struct BlockStyle {
  enum class Detail { None, Rivets, Stripes, Strata, Windows };
  Engine::Color fill{52, 62, 98, 255};
  Engine::Color top{74, 86, 136, 255};
  Engine::Color edge{64, 224, 208, 255};
  Engine::Color shade{28, 32, 56, 255};
  Engine::Color detailColor{90, 104, 150, 255};
  Detail detail = Detail::None;
};

class BlockLook : public Engine::Renderable {
 public:
  Engine::Vec2 size{1.0f};
  BlockStyle style;

  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

 private:
  void AddDetails(Engine::Vec2 min, Engine::Vec2 max) const;
  mutable Engine::MeshBuilder mesh_;
};

}  // namespace Orvane
