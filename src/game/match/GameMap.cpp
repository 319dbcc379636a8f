#include "game/match/GameMap.h"

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/ShapeRenderer.h"
#include "game/match/MapData.h"

namespace Orvane {

namespace {

constexpr Engine::Color kPlatformColor{52, 62, 98, 255};
constexpr Engine::Color kWallColor{34, 40, 66, 255};

void AddBlocks(Engine::Scene& scene, Engine::Transform& parent, const char* kind, Engine::Color color,
               const std::vector<MapData::Block>& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    Engine::Object& block = scene.CreateObject(kind + std::to_string(i), &parent);
    block.transform().SetPosition({blocks[i].center.x, blocks[i].center.y, 0.0f});
    block.AddComponent<Engine::BoxCollider2D>().SetSize(blocks[i].size);
    auto& shape = block.AddComponent<Engine::ShapeRenderer>();
    shape.size = blocks[i].size;
    shape.color = color;
  }
}

}  // namespace

GameMap& GameMap::Build(Engine::Scene& scene, const MapData& data) {
  Engine::Object& root = scene.CreateObject("Map " + data.name);
  GameMap& map = root.AddComponent<GameMap>();
  map.bounds = data.bounds;
  map.boundOffset = data.boundOffset;
  AddBlocks(scene, root.transform(), "Platform", kPlatformColor, data.platforms);
  AddBlocks(scene, root.transform(), "Wall", kWallColor, data.walls);
  for (size_t i = 0; i < data.playerSpawnPoints.size(); ++i) {
    Engine::Object& point = scene.CreateObject("PlayerSpawnPoint" + std::to_string(i), &root.transform());
    point.transform().SetPosition({data.playerSpawnPoints[i].x, data.playerSpawnPoints[i].y, 0.0f});
    map.playerSpawnPoints.push_back(&point.transform());
  }
  return map;
}

}  // namespace Orvane
