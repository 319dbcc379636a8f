#pragma once
// One map of the match scene, on the root object of its hierarchy: the playing area and the player spawn
// points; its platforms and walls are static box colliders on child objects. The match manager shows one.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {
class Scene;
}

namespace Orvane {

struct MapData;

class GameMap : public Engine::Component {
 public:
  /// Where combatants appear; a peer removes a point from its own copy when it uses one.
  std::vector<Engine::Transform*> playerSpawnPoints;
  /// Half width and half height of the playing area.
  Engine::Vec2 bounds{0.0f};
  /// Centre of the playing area.
  Engine::Vec2 boundOffset{0.0f};

  /// Builds the map's objects in `scene`: the root with its GameMap, then platforms, walls and spawn points.
  static GameMap& Build(Engine::Scene& scene, const MapData& data);
};

}  // namespace Orvane
