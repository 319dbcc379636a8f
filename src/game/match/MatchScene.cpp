#include "game/match/MatchScene.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/MapData.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/DataPaths.h"
#include "game/session/GameApplication.h"
#include "game/session/NetworkView.h"
#include "game/session/StoredKeys.h"

namespace Orvane {

namespace {

using Json = nlohmann::json;

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class T>
bool Read(const Json& root, const char* field, T& out, std::string& error) {
  if (!root.contains(field)) return true;  // keeps the default
  try {
    out = root.at(field).get<T>();
    return true;
  } catch (const Json::exception&) {
    error = std::string("field \"") + field + "\" has the wrong type";
    return false;
  }
}

bool ReadKillData(const Json& root, std::vector<KillData>& out, std::string& error) {
  if (!root.contains("multiKillMessages")) return true;
  if (!root["multiKillMessages"].is_array()) {
    error = "field \"multiKillMessages\" is not an array";
    return false;
  }
  for (const Json& entry : root["multiKillMessages"]) {
    KillData kill;
    if (!entry.is_object() || !Read(entry, "notify", kill.notify, error) ||
        !Read(entry, "message", kill.message, error) || !Read(entry, "bonusScore", kill.bonusScore, error)) {
      error = "multiKillMessages " + std::to_string(out.size()) + ": " + (error.empty() ? "not an object" : error);
      return false;
    }
    out.push_back(kill);
  }
  return true;
}

// The bot template named by the match file; empty when the file or the field is unusable (the scene logs it).
std::string ReadAiTemplate() {
  const auto text = ReadFile(MatchScene::DefaultFile());
  if (!text) return {};
  const Json root = Json::parse(*text, nullptr, false);
  if (!root.is_object() || !root.contains("AITemplate") || !root["AITemplate"].is_string()) return {};
  return root["AITemplate"].get<std::string>();
}

void BuildCombatant(Engine::Object& root) {
  root.SetTag("Player");
  root.AddComponent<PlayerController>();
}

}  // namespace

std::filesystem::path MatchScene::DefaultFile() { return DataPaths::Root() / "match.json"; }

bool MatchScene::ParseSettings(const std::string& json, GameManager& manager, std::vector<std::string>& mapFiles,
                               std::string& error) {
  Json root;
  try {
    root = Json::parse(json);
  } catch (const Json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  if (!root.is_object()) {
    error = "expected an object";
    return false;
  }
  return Read(root, "AITemplate", manager.AITemplate, error) && Read(root, "maps", mapFiles, error) &&
         Read(root, "useMobileControls", manager.useMobileControls, error) &&
         Read(root, "invulnerabilityDuration", manager.invulnerabilityDuration, error) &&
         Read(root, "preparationTime", manager.preparationTime, error) &&
         Read(root, "showEnemyHealth", manager.showEnemyHealth, error) &&
         Read(root, "damagePopups", manager.damagePopups, error) &&
         ReadKillData(root, manager.multiKillMessages, error) &&
         Read(root, "multikillDuration", manager.multikillDuration, error) &&
         Read(root, "allowHurtingSelf", manager.allowHurtingSelf, error) &&
         Read(root, "deadZone", manager.deadZone, error) &&
         Read(root, "doCamShakesOnDamage", manager.doCamShakesOnDamage, error) &&
         Read(root, "camShakeAmount", manager.camShakeAmount, error) &&
         Read(root, "camShakeDuration", manager.camShakeDuration, error);
}

void MatchScene::Build(Engine::Scene& scene) {
  Engine::Object& managerObject = scene.CreateObject("GameManager");
  managerObject.AddComponent<NetworkView>().viewId = GameManager::kViewId;
  GameManager& manager = managerObject.AddComponent<GameManager>();

  std::vector<std::string> mapFiles;
  std::string error;
  const auto text = ReadFile(DefaultFile());
  if (!text || !ParseSettings(*text, manager, mapFiles, error)) {
    Engine::Log::Current().Error("Match settings ", DefaultFile().string(), ": ", text ? error : "cannot be read");
  }
  for (const std::string& file : mapFiles) {
    const auto map = MapData::Load(DataPaths::Root() / file, error);
    if (!map) Engine::Log::Current().Error("Map left out: ", error);
    // A broken map keeps its place, so that the stored "Map" index names the same map on every peer.
    manager.maps.push_back(map ? &GameMap::Build(scene, *map) : nullptr);
  }
}

void MatchScene::Register(GameApplication& app) {
  app.scenes().Register(GameContent::kMatchScene, &MatchScene::Build);

  std::set<std::string> templates{StoredKeys::kDefaultPlayerTemplate};
  std::string error;
  if (const auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error)) {
    for (const CharacterData& character : *characters) templates.insert(character.playerTemplateName);
  } else {
    Engine::Log::Current().Error("Combatant templates of the characters left out: ", error);
  }
  if (const std::string ai = ReadAiTemplate(); !ai.empty()) templates.insert(ai);
  for (const std::string& name : templates) app.templates().Register(name, &BuildCombatant);
}

}  // namespace Orvane
