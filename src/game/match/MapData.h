#pragma once
// One map as content (data/maps/*.json): the playing area, the solid geometry, the player spawn points, the
// item points with the items they offer, the jump pads, the course of the damage circle and how it is drawn
// (MapArt).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"
#include "game/match/CircleSchedule.h"
#include "game/match/MapArt.h"

namespace Orvane {

struct MapData {
  /// An axis-aligned solid rectangle, in world units.
  struct Block {
    Engine::Vec2 center{0.0f};
    Engine::Vec2 size{1.0f};
  };

  /// A point where a weapon or power-up appears; `onlySpawnThisHere` names the one item it always offers, or is
  /// empty.
  struct ItemPoint {
    Engine::Vec2 point{0.0f};
    std::string onlySpawnThisHere;
  };
  /// A pad's trigger rectangle and the vertical speed it gives (world units per second).
  struct JumpPad {
    Engine::Vec2 center{0.0f};
    Engine::Vec2 size{1.0f};
    float force = 0.0f;
    /// Sound file played when the pad launches someone.
    std::string launch;
  };

  std::string name;
  /// Half width and half height of the playing area.
  Engine::Vec2 bounds{0.0f};
  /// Centre of the playing area.
  Engine::Vec2 boundOffset{0.0f};
  std::vector<Block> platforms;
  std::vector<Block> walls;
  std::vector<Engine::Vec2> playerSpawnPoints;
  std::vector<ItemPoint> weaponSpawnPoints;
  std::vector<ItemPoint> powerUpSpawnPoints;
  /// Weapon template names; the index is the weapon id that hits carry.
  std::vector<std::string> spawnableWeapons;
  /// Power-up names.
  std::vector<std::string> spawnablePowerUps;
  std::vector<JumpPad> jumpPads;
  /// "damageCircle": the safe circle's sizes, speeds and waits, scaled to the map; its target centres stay
  /// within the playing area.
  CircleSettings circle;
  /// Its sky, scenery and the style of its blocks; a map without an "art" section gets the defaults.
  MapArt art;

  /// Parses a map; on a fault returns nothing and sets `error` to a message naming the field.
  static std::optional<MapData> Parse(const std::string& json, std::string& error);
  static std::optional<MapData> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace Orvane
