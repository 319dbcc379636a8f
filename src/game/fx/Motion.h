#pragma once
// A little motion of its own for scenery, pickups and effects: a bob (sine, around where the object was placed), a
// steady spin, a roll as it travels sideways (a ball on the ground turns by how far it went), and a pulse of size and
// of the alpha of everything drawn under it. Neighbours do not move in step: each takes its phase from where it stands
// when it is set up.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {
class Renderable;
}

namespace Orvane {

class Motion : public Engine::Component {
 public:
  /// Amplitude of the bob in local units, and its period in seconds.
  Engine::Vec2 bob{0.0f};
  float bobPeriod = 2.0f;
  /// Degrees per second.
  float spin = 0.0f;
  /// The size swings by this share either way, and the alpha down by this share, once per pulse period.
  float pulseScale = 0.0f;
  float pulseAlpha = 0.0f;
  float pulsePeriod = 1.0f;
  /// Radius of a body that rolls as its world x changes; 0: no roll.
  float roll = 0.0f;

  void Awake() override;
  void Update() override;

 private:
  struct Drawn {
    Engine::Renderable* renderable;
    float alpha;
  };

  Engine::Vec3 restPosition_{0.0f};
  Engine::Vec3 restScale_{1.0f};
  float restAngle_ = 0.0f;
  float rolled_ = 0.0f;  ///< degrees turned by rolling
  float lastX_ = 0.0f;
  float phase_ = 0.0f;  ///< 0..1 of a period
  std::vector<Drawn> drawn_;
};

}  // namespace Orvane
