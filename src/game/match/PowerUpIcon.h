#pragma once
// The glyph a power-up pickup shows, drawn from shapes in the object's space (about 0.7 units across): a kit
// with a cross ("healthKit"), a grenade ("grenade") or three cartridges ("ammo"), in its colour.
#include <span>
#include <string>

#include "engine/render/Renderable.h"

namespace Orvane {

class PowerUpIcon : public Engine::Renderable {
 public:
  std::string icon = "healthKit";

  void Draw(Engine::Painter& painter, const Engine::Projection& projection) const override;

 private:
  /// Fills a convex outline given in the object's space.
  void Fill(Engine::Painter& painter, const Engine::Projection& projection, std::span<const Engine::Vec2> local,
            Engine::Color fill) const;
  void Box(Engine::Painter& painter, const Engine::Projection& projection, Engine::Vec2 centre, Engine::Vec2 size,
           Engine::Color fill) const;
};

}  // namespace Orvane
