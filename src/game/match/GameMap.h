#pragma once
// One map of the match scene, on the root object of its hierarchy: the playing area, the player spawn points,
// the item points and the items they offer, the damage circle's course; its platforms and walls are static box
// colliders on child objects, its jump pads trigger boxes, and a "DeadZone" trigger box covers the playing area
// and far around it. The match manager shows one.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "game/match/CircleSchedule.h"

namespace Engine {
class Scene;
}

namespace Orvane {

struct MapData;

class GameMap : public Engine::Component {
 public:
  /// How far beyond the playing area a position still counts as the map's: this many half extents from its
  /// centre (the area itself and as much again on every side).
  static constexpr float kReach = 3.0f;

  /// A point where a weapon appears, and the one weapon template it always offers (empty: any).
  struct WeaponSpawnPoint {
    Engine::Transform* point = nullptr;
    std::string onlySpawnThisHere;
  };
  /// A point where a power-up appears, and the one power-up it always offers (empty: any).
  struct PowerUpSpawnPoint {
    Engine::Transform* point = nullptr;
    std::string onlySpawnThisHere;
  };

  /// Where combatants appear; a peer removes a point from its own copy when it uses one.
  std::vector<Engine::Transform*> playerSpawnPoints;
  std::vector<WeaponSpawnPoint> weaponSpawnPoints;
  std::vector<PowerUpSpawnPoint> powerUpSpawnPoints;
  /// Weapon template names; the index is the weapon id that hits carry.
  std::vector<std::string> spawnableWeapons;
  std::vector<std::string> spawnablePowerUps;
  /// Half width and half height of the playing area.
  Engine::Vec2 bounds{0.0f};
  /// Centre of the playing area.
  Engine::Vec2 boundOffset{0.0f};
  /// How the damage circle shrinks on this map.
  CircleSettings circle;
  /// The "DeadZone" area reaches this far beyond the playing area on every side, in world units: far more than
  /// a combatant can thrust or fall before the dead zone's damage kills it, so that no one escapes the circle
  /// by leaving the map.
  static constexpr float kDeadZoneMargin = 10000.0f;

  /// Whether a point lies within kReach half extents of the playing area's centre on both axes.
  bool IsWithinReach(Engine::Vec2 point) const;

  /// Builds the map's objects in `scene`: the root with its GameMap, then platforms, walls, jump pads (scene
  /// view ids from JumpPad::kFirstViewId + mapIndex * JumpPad::kViewIdsPerMap), item points, the dead zone and
  /// spawn points.
  static GameMap& Build(Engine::Scene& scene, const MapData& data, int mapIndex = 0);
};

}  // namespace Orvane
