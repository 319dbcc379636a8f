#pragma once
// The flight of a small ball among a map's solid blocks, as the physics engine flies it: gravity, bounces that
// keep `bounciness` of the speed into a block (none below the engine's restitution threshold), Coulomb friction
// along the surface, sliding to rest. Copies of a grenade replay the owner's flight with it between the owner's
// reports. Blocks are axis-aligned boxes; the ball touches them as a box grown by its radius.
#include <vector>

#include "engine/math/Mathf.h"

namespace Engine {
class Scene;
}

namespace Orvane {

class BallisticFlight {
 public:
  /// The engine's step, and the speed into a surface below which nothing bounces.
  static constexpr float kStep = 0.02f;
  static constexpr float kRestitutionThreshold = 1.0f;

  struct Block {
    Engine::Vec2 min{0.0f};
    Engine::Vec2 max{0.0f};
    float friction = 0.4f;
    float bounciness = 0.0f;
  };
  struct State {
    Engine::Vec2 position{0.0f};
    Engine::Vec2 velocity{0.0f};
  };

  float radius = 0.15f;
  float friction = 0.4f;
  float bounciness = 0.0f;
  Engine::Vec2 gravity{0.0f, -9.81f};
  std::vector<Block> blocks;

  /// The solid (non-trigger) box colliders without a body of their own in the scene's active objects: the
  /// shown map's platforms and walls.
  static std::vector<Block> SolidBlocksOf(const Engine::Scene& scene);

  /// The state `steps` steps of kStep later.
  State Advance(State state, int steps) const;

 private:
  void Step(State& state, float dt) const;
  /// Applies a contact with a block whose surface normal is `normal`.
  void Bounce(State& state, Engine::Vec2 normal, const Block& block) const;
};

}  // namespace Orvane
