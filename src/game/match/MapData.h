#pragma once
// One map as content (data/maps/*.json): the playing area, the solid geometry and the player spawn points.
// The files also carry the item points, jump pads and safe circle that later parts of the match read.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"

namespace Orvane {

struct MapData {
  /// An axis-aligned solid rectangle, in world units.
  struct Block {
    Engine::Vec2 center{0.0f};
    Engine::Vec2 size{1.0f};
  };

  std::string name;
  /// Half width and half height of the playing area.
  Engine::Vec2 bounds{0.0f};
  /// Centre of the playing area.
  Engine::Vec2 boundOffset{0.0f};
  std::vector<Block> platforms;
  std::vector<Block> walls;
  std::vector<Engine::Vec2> playerSpawnPoints;

  /// Parses a map; on a fault returns nothing and sets `error` to a message naming the field.
  static std::optional<MapData> Parse(const std::string& json, std::string& error);
  static std::optional<MapData> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace Orvane
