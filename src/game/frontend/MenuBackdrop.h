#pragma once
// The main menu's backdrop: the name, a subtitle and a little motion over a dark arena silhouette, with the
// menu's camera. Escape quits.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "engine/render/Color.h"
#include "engine/render/ShapeRenderer.h"

namespace Engine {
class Scene;
class TextRenderer;
class Transform;
}  // namespace Engine

namespace Orvane {

class MenuBackdrop : public Engine::Component {
 public:
  void Awake() override;
  void Update() override;

 private:
  struct Mote {
    Engine::Transform* transform;
    float baseX;
    float rise;   ///< world units per second
    float sway;   ///< world units
    float phase;  ///< radians
    float spin;   ///< degrees per second
  };
  struct Star {
    Engine::ShapeRenderer* shape;
    uint8_t alpha;
    float phase;
  };

  Engine::ShapeRenderer& AddShape(const std::string& name, Engine::Vec2 at, Engine::ShapeRenderer::Kind kind,
                                  Engine::Color color, int order);
  Engine::TextRenderer& AddText(const std::string& name, Engine::Vec2 at, const std::string& text, float size,
                                Engine::Color color, int order);
  void BuildBackdrop();
  void BuildArena();
  void BuildTitle();

  std::vector<Mote> motes_;
  std::vector<Star> stars_;
  std::vector<Engine::Transform*> fighters_;
  Engine::Transform* shot_ = nullptr;
  Engine::ShapeRenderer* trail_ = nullptr;
  Engine::TextRenderer* glow_ = nullptr;
  Engine::ShapeRenderer* underline_ = nullptr;
};

}  // namespace Orvane
