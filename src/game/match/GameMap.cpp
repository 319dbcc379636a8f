/*
 * Turns a MapData into a hierarchy of scene objects under one root, which carries the GameMap
 * component. Build runs the helpers in turn: each creates child objects from its part of the data,
 * and the item point helper also fills the component's lists. Those lists keep the order of the
 * data, because item spawning and pickups address points and items by index. IsWithinReach later
 * answers range questions from the bounds that Build copied.
 */
#include "game/match/GameMap.h"

#include <cmath>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "game/combat/JumpPad.h"
#include "game/match/MapData.h"
#include "game/session/NetworkView.h"
#include "game/session/Tags.h"

namespace Orvane {

namespace {

void AddBlocks(Engine::Scene& scene, Engine::Transform& parent, const char* kind, const MapArt& art, bool walls,
               const std::vector<MapData::Block>& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Names end in the list index, and `walls` affects nothing here but what the art is told;
    // platforms and walls get the same box collider.
    Engine::Object& block = scene.CreateObject(kind + std::to_string(i), &parent);
    block.transform().SetPosition({blocks[i].center.x, blocks[i].center.y, 0.0f});
    block.AddComponent<Engine::BoxCollider2D>().SetSize(blocks[i].size);
    art.DressBlock(block, blocks[i].size, walls);
  }
}

void AddJumpPads(Engine::Scene& scene, Engine::Transform& parent, int mapIndex, const MapArt& art,
                 const std::vector<MapData::JumpPad>& pads) {
  for (size_t i = 0; i < pads.size(); ++i) {
    Engine::Object& object = scene.CreateObject("JumpPad" + std::to_string(i), &parent);
    object.SetTag(Tags::kJumpPad);
    object.transform().SetPosition({pads[i].center.x, pads[i].center.y, 0.0f});
    auto& trigger = object.AddComponent<Engine::BoxCollider2D>();
    trigger.SetSize(pads[i].size);
    trigger.SetTrigger(true);
    art.DressPad(object, pads[i].size);
    // The id is computed from the data and the map index alone, so peers that build the same map
    // agree on it without exchanging anything. With mapIndex 1, the third pad gets kFirstViewId +
    // kViewIdsPerMap + 2; the ids of neighbouring maps stay apart only while a map has at most
    // kViewIdsPerMap pads.
    object.AddComponent<NetworkView>().viewId =
        JumpPad::kFirstViewId + mapIndex * JumpPad::kViewIdsPerMap + static_cast<int>(i);
    auto& pad = object.AddComponent<JumpPad>();
    pad.force = pads[i].force;
    pad.launch = pads[i].launch;
    pad.aus = &object.AddComponent<Engine::AudioSource>();
  }
}

template <class Point>
void AddItemPoints(Engine::Scene& scene, Engine::Transform& parent, const char* kind,
                   const std::vector<MapData::ItemPoint>& points, std::vector<Point>& out) {
  for (size_t i = 0; i < points.size(); ++i) {
    Engine::Object& object = scene.CreateObject(kind + std::to_string(i), &parent);
    object.transform().SetPosition({points[i].point.x, points[i].point.y, 0.0f});
    // This braced form fits both point structs only because each declares the transform first and
    // the item name second.
    out.push_back({&object.transform(), points[i].onlySpawnThisHere});
  }
}

// Where dead-zone damage applies: the whole playing area and a margin, for whoever is outside the safe circle.
void AddDeadZone(Engine::Scene& scene, Engine::Transform& parent, const MapData& data) {
  Engine::Object& zone = scene.CreateObject(Tags::kDeadZone, &parent);
  zone.SetTag(Tags::kDeadZone);
  zone.SetLayer(Engine::LayerMask::kIgnoreRaycastLayer);  // ground probes and sight lines look through it
  zone.transform().SetPosition({data.boundOffset.x, data.boundOffset.y, 0.0f});
  auto& area = zone.AddComponent<Engine::BoxCollider2D>();
  // Both terms are doubled because they count per side: half extents of 20 by 10 give a box of
  // 20040 by 20020.
  area.SetSize(2.0f * data.bounds + Engine::Vec2(2.0f * GameMap::kDeadZoneMargin));
  area.SetTrigger(true);
}

}  // namespace

bool GameMap::IsWithinReach(Engine::Vec2 point) const {
  // With boundOffset.x 5 and bounds.x 20, x passes from -55 to 65, edges included; a NaN
  // coordinate fails the comparison.
  return std::fabs(point.x - boundOffset.x) <= kReach * bounds.x &&
         std::fabs(point.y - boundOffset.y) <= kReach * bounds.y;
}

GameMap& GameMap::Build(Engine::Scene& scene, const MapData& data, int mapIndex) {
  Engine::Object& root = scene.CreateObject("Map " + data.name);
  GameMap& map = root.AddComponent<GameMap>();
  map.bounds = data.bounds;
  map.boundOffset = data.boundOffset;
  map.circle = data.circle;
  data.art.BuildBackdrop(scene, root.transform(), data);
  AddBlocks(scene, root.transform(), "Platform", data.art, false, data.platforms);
  AddBlocks(scene, root.transform(), "Wall", data.art, true, data.walls);
  AddJumpPads(scene, root.transform(), mapIndex, data.art, data.jumpPads);
  AddItemPoints(scene, root.transform(), "WeaponSpawnPoint", data.weaponSpawnPoints, map.weaponSpawnPoints);
  AddItemPoints(scene, root.transform(), "PowerUpSpawnPoint", data.powerUpSpawnPoints, map.powerUpSpawnPoints);
  AddDeadZone(scene, root.transform(), data);
  map.spawnableWeapons = data.spawnableWeapons;
  map.spawnablePowerUps = data.spawnablePowerUps;
  for (size_t i = 0; i < data.playerSpawnPoints.size(); ++i) {
    Engine::Object& point = scene.CreateObject("PlayerSpawnPoint" + std::to_string(i), &root.transform());
    point.transform().SetPosition({data.playerSpawnPoints[i].x, data.playerSpawnPoints[i].y, 0.0f});
    map.playerSpawnPoints.push_back(&point.transform());
  }
  return map;
}

}  // namespace Orvane
