/*
 * Turns the text of a map file into a MapData, or into a message about the first fault found.
 * Parse works on a local map and returns it only when every section has passed, so a caller never
 * receives a half-read one. The order of sections matters in one place: the circle takes its
 * defaults from the bounds and their offset, which have to be read before it. The readers for
 * lists share one pattern, filling a fresh entry, checking it and only then appending it.
 */
#include "game/match/MapData.h"

#include "game/session/JsonData.h"

namespace Orvane {

namespace {

using JsonData::Json;

using JsonData::ReadEach;
using JsonData::ReadVec2;

// Serves both platforms and walls; field is the key to read and also the start of the message, as
// in "walls 3: needs ...".
bool ReadBlocks(const Json& root, const char* field, std::vector<MapData::Block>& out, std::string& error) {
  return ReadEach(root, field, error, [&](const Json& entry, size_t i) {
    MapData::Block block;
    // The tests run from left to right, so a key is known to be present before it is indexed. A
    // size of 0 in either direction is refused as well.
    if (!entry.is_object() || !entry.contains("center") || !entry.contains("size") ||
        !ReadVec2(entry["center"], block.center) || !ReadVec2(entry["size"], block.size) || block.size.x <= 0 ||
        block.size.y <= 0) {
      error = std::string(field) + " " + std::to_string(i) + ": needs a \"center\" and a positive \"size\"";
      return false;
    }
    out.push_back(block);
    return true;
  });
}

bool ReadItemPoints(const Json& root, const char* field, std::vector<MapData::ItemPoint>& out, std::string& error) {
  return ReadEach(root, field, error, [&](const Json& entry, size_t i) {
    MapData::ItemPoint point;
    // The name may be absent, null or a string. Any other type, such as a number, is an error and
    // is not quietly ignored.
    const bool named = entry.is_object() && (!entry.contains("onlySpawnThisHere") ||
                                             entry["onlySpawnThisHere"].is_null() ||
                                             entry["onlySpawnThisHere"].is_string());
    if (!named || !entry.contains("point") || !ReadVec2(entry["point"], point.point)) {
      error = std::string(field) + " " + std::to_string(i) +
              ": needs a \"point\" and an \"onlySpawnThisHere\" that is a name or null";
      return false;
    }
    // A missing key and null both leave the name empty.
    if (entry.contains("onlySpawnThisHere") && entry["onlySpawnThisHere"].is_string()) {
      point.onlySpawnThisHere = entry["onlySpawnThisHere"].get<std::string>();
    }
    out.push_back(point);
    return true;
  });
}

bool ReadJumpPads(const Json& root, std::vector<MapData::JumpPad>& out, std::string& error) {
  return ReadEach(root, "jumpPads", error, [&](const Json& entry, size_t i) {
    MapData::JumpPad pad;
    const std::string context = "jumpPads " + std::to_string(i);
    if (!entry.is_object() || !entry.contains("center") || !entry.contains("size") || !entry.contains("force") ||
        !ReadVec2(entry["center"], pad.center) || !ReadVec2(entry["size"], pad.size) || !entry["force"].is_number() ||
        pad.size.x <= 0 || pad.size.y <= 0) {
      error = context + ": needs a \"center\", a positive \"size\" and a number \"force\"";
      return false;
    }
    pad.force = entry["force"].get<float>();
    // Sets its own message with the same context, so the failure is passed on unchanged.
    if (!JsonData::ReadOptional(entry, "launch", pad.launch, error, context)) return false;
    out.push_back(pad);
    return true;
  });
}

// A range of two numbers, low then high, neither negative.
bool ReadRange(const Json& node, Engine::Vec2& out) {
  // Reads into a local first, so out keeps its default when the pair is refused. [2, 2] passes as
  // a fixed value, while [3, 1] and [-1, 4] do not. The negated comparisons would also refuse a
  // NaN.
  Engine::Vec2 range(0.0f);
  if (!ReadVec2(node, range) || !(range.x >= 0.0f) || !(range.y >= range.x)) return false;
  out = range;
  return true;
}

bool ReadCircle(const Json& root, MapData& map, std::string& error) {
  CircleSettings& c = map.circle;
  // These come before the early return, so a map without a "damageCircle" also gets a circle that
  // fits it. With bounds (20, 10) and an offset of (2, 1) the area runs from (-18, -9) to (22,
  // 11).
  c.center = map.boundOffset;
  c.areaMin = map.boundOffset - map.bounds;
  c.areaMax = map.boundOffset + map.bounds;
  if (!root.contains("damageCircle")) return true;
  const Json& circle = root["damageCircle"];
  const std::string context = "damageCircle";
  if (!circle.is_object()) {
    error = "\"damageCircle\" is not an object";
    return false;
  }
  if (circle.contains("center") && !ReadVec2(circle["center"], c.center)) {
    error = "damageCircle: \"center\" must be two numbers";
    return false;
  }
  // Pairs each key with the address of its setting, so both ranges go through the same check and
  // message.
  for (const auto& [field, range] : {std::pair{"stageShrink", &c.stageShrink}, std::pair{"stageWait", &c.stageWait}}) {
    if (circle.contains(field) && !ReadRange(circle[field], *range)) {
      error = context + ": \"" + field + "\" must be two numbers, low then high, not below 0";
      return false;
    }
  }
  const auto read = [&](const char* field, float& out) {
    return JsonData::ReadOptional(circle, field, out, error, context);
  };
  if (!read("diameter", c.diameter) || !read("firstTargetDiameter", c.firstTargetDiameter) ||
      !read("firstWait", c.firstWait) || !read("shrinkSpeed", c.shrinkSpeed) || !read("floorBelow", c.floorBelow) ||
      !read("floorDiameter", c.floorDiameter)) {
    return false;
  }
  // Checks the final values, whether they came from the file or from the defaults. A wait or floor
  // distance of 0 is allowed, but a speed or diameter of 0 is not.
  if (!(c.diameter > 0.0f) || !(c.firstTargetDiameter > 0.0f) || !(c.floorDiameter > 0.0f) ||
      !(c.shrinkSpeed > 0.0f) || !(c.firstWait >= 0.0f) || !(c.floorBelow >= 0.0f)) {
    error = "damageCircle: the diameters and the speed must be positive, the first wait and the floor not negative";
    return false;
  }
  return true;
}

}  // namespace

std::optional<MapData> MapData::Parse(const std::string& json, std::string& error) {
  const std::optional<Json> parsed = JsonData::ParseObject(json, error);
  if (!parsed) return std::nullopt;
  const Json& root = *parsed;
  MapData map;
  // The name is optional, and one that is not a string is skipped without an error.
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
  // A map needs at least one spawn point, unlike the other lists, which are not tested for being
  // empty here.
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
  // The first reader to fail ends the chain, so its message is the one that stays.
  if (!ReadItemPoints(root, "weaponSpawnPoints", map.weaponSpawnPoints, error) ||
      !ReadItemPoints(root, "powerUpSpawnPoints", map.powerUpSpawnPoints, error) ||
      !JsonData::ReadOptional(root, "spawnableWeapons", map.spawnableWeapons, error) ||
      !JsonData::ReadOptional(root, "spawnablePowerUps", map.spawnablePowerUps, error) ||
      !ReadJumpPads(root, map.jumpPads, error) || !ReadCircle(root, map, error)) {
    return std::nullopt;
  }
  // MapArt::Read sets some messages only while error is empty, so nothing before this may leave
  // text in it on success.
  if (root.contains("art") && !MapArt::Read(root["art"], map.art, error)) return std::nullopt;
  return map;
}

std::optional<MapData> MapData::Load(const std::filesystem::path& file, std::string& error) {
  // Hands Parse over as the function to apply, so a map from a file meets the same rules as one
  // from a string.
  return JsonData::LoadFile(file, error, &MapData::Parse);
}

}  // namespace Orvane
