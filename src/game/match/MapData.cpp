#include "game/match/MapData.h"

#include "game/session/JsonData.h"

namespace Orvane {

namespace {

using JsonData::Json;

bool ReadVec2(const Json& node, Engine::Vec2& out) {
  if (!node.is_array() || node.size() != 2 || !node[0].is_number() || !node[1].is_number()) return false;
  out = {node[0].get<float>(), node[1].get<float>()};
  return true;
}

bool ReadBlocks(const Json& root, const char* field, std::vector<MapData::Block>& out, std::string& error) {
  if (!root.contains(field)) return true;
  if (!root[field].is_array()) {
    error = std::string("\"") + field + "\" is not an array";
    return false;
  }
  for (size_t i = 0; i < root[field].size(); ++i) {
    const Json& entry = root[field][i];
    MapData::Block block;
    if (!entry.is_object() || !entry.contains("center") || !entry.contains("size") ||
        !ReadVec2(entry["center"], block.center) || !ReadVec2(entry["size"], block.size) || block.size.x <= 0 ||
        block.size.y <= 0) {
      error = std::string(field) + " " + std::to_string(i) + ": needs a \"center\" and a positive \"size\"";
      return false;
    }
    out.push_back(block);
  }
  return true;
}

}  // namespace

std::optional<MapData> MapData::Parse(const std::string& json, std::string& error) {
  const std::optional<Json> parsed = JsonData::ParseObject(json, error);
  if (!parsed) return std::nullopt;
  const Json& root = *parsed;
  MapData map;
  if (root.contains("name") && root["name"].is_string()) map.name = root["name"].get<std::string>();
  if (!root.contains("bounds") || !ReadVec2(root["bounds"], map.bounds) || map.bounds.x <= 0 || map.bounds.y <= 0) {
    error = "\"bounds\" must be two positive numbers";
    return std::nullopt;
  }
  if (root.contains("boundOffset") && !ReadVec2(root["boundOffset"], map.boundOffset)) {
    error = "\"boundOffset\" must be two numbers";
    return std::nullopt;
  }
  if (!ReadBlocks(root, "platforms", map.platforms, error) || !ReadBlocks(root, "walls", map.walls, error)) {
    return std::nullopt;
  }
  if (!root.contains("playerSpawnPoints") || !root["playerSpawnPoints"].is_array() ||
      root["playerSpawnPoints"].empty()) {
    error = "\"playerSpawnPoints\" must be a non-empty array";
    return std::nullopt;
  }
  for (size_t i = 0; i < root["playerSpawnPoints"].size(); ++i) {
    Engine::Vec2 point(0.0f);
    if (!ReadVec2(root["playerSpawnPoints"][i], point)) {
      error = "playerSpawnPoints " + std::to_string(i) + ": must be two numbers";
      return std::nullopt;
    }
    map.playerSpawnPoints.push_back(point);
  }
  return map;
}

std::optional<MapData> MapData::Load(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &MapData::Parse);
}

}  // namespace Orvane
