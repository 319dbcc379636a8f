#include "game/match/MatchScene.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/GameContent.h"
#include "game/bots/BotTemplates.h"
#include "game/combat/CameraController.h"
#include "game/combat/CombatantTemplate.h"
#include "game/combat/ControlsLayout.h"
#include "game/combat/ControlsManager.h"
#include "game/combat/FightDump.h"
#include "game/combat/WeaponCatalog.h"
#include "game/fx/EffectCatalog.h"
#include "game/match/BotSpawner.h"
#include "game/match/DamageCircleSc.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/ItemSpawner.h"
#include "game/match/MapData.h"
#include "game/match/MovementRelease.h"
#include "game/match/PickupTemplates.h"
#include "game/match/PowerUp.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/DataPaths.h"
#include "game/session/GameApplication.h"
#include "game/session/JsonData.h"
#include "game/session/NetworkView.h"
#include "game/session/ObjectPooler.h"
#include "game/session/PoolCatalog.h"
#include "game/session/StoredKeys.h"
#include "game/ui/PauseMenu.h"

namespace Orvane {

namespace {

using JsonData::Json;
using JsonData::ReadOptional;

// Appends to `out` entry by entry and stops at the first bad one; the entries already read stay
// there. An absent list is no fault, and a field missing from an entry keeps KillData's own
// default.
bool ReadKillData(const Json& root, std::vector<KillData>& out, std::string& error) {
  if (!root.contains("multiKillMessages")) return true;
  if (!root["multiKillMessages"].is_array()) {
    error = "field \"multiKillMessages\" is not an array";
    return false;
  }
  for (const Json& entry : root["multiKillMessages"]) {
    KillData kill;
    // The position is the number of entries stored so far: starting from an empty list, a fault in
    // the third entry is reported as "multiKillMessages 2".
    const std::string context = "multiKillMessages " + std::to_string(out.size());
    if (!entry.is_object()) {
      error = context + ": not an object";
      return false;
    }
    if (!ReadOptional(entry, "notify", kill.notify, error, context) ||
        !ReadOptional(entry, "message", kill.message, error, context) ||
        !ReadOptional(entry, "bonusScore", kill.bonusScore, error, context)) {
      return false;
    }
    out.push_back(kill);
  }
  return true;
}

// The match file as a JSON object, parsed once per process; nothing (with `error`) when it is unusable.
std::optional<Json> LoadMatchFile(std::string& error) {
  return JsonData::LoadFile(MatchScene::DefaultFile(), error, JsonData::ParseObject);
}

// The bot template named by the match file; empty when the file or the field is unusable (the scene logs it).
std::string ReadAiTemplate() {
  std::string error;
  const auto root = LoadMatchFile(error);
  if (!root || !root->contains("AITemplate") || !(*root)["AITemplate"].is_string()) return {};
  return (*root)["AITemplate"].get<std::string>();
}

// The match camera rig, at the centre of the map the stored "Map" shows (the first when that names none), with
// the settings of the match file's "camera" section.
CameraController& AddCameraRig(Engine::Scene& scene, GameManager& manager, const Json* settings) {
  const int stored = scene.app().prefs().GetInt(StoredKeys::kMap);
  const bool known = stored >= 0 && static_cast<size_t>(stored) < manager.maps.size();
  const GameMap* map = known ? manager.maps[static_cast<size_t>(stored)] : nullptr;
  if (!map && !manager.maps.empty()) map = manager.maps.front();
  Engine::Object& object = scene.CreateObject("Main Camera");
  if (map) object.transform().SetPosition({map->boundOffset.x, map->boundOffset.y, 0.0f});
  auto& camera = object.AddComponent<Engine::Camera>();
  camera.backgroundColor = Engine::Color{12, 14, 26, 255};
  auto& rig = object.AddComponent<CameraController>();
  rig.theCamera = &camera;
  std::string error;
  if (settings && !CameraController::ReadSettings(*settings, rig, error)) {
    Engine::Application::CurrentLog().Error("Match settings ", MatchScene::DefaultFile().string(), ": ", error);
  }
  camera.orthographicSize = rig.noPlayerZoom;
  manager.hooks.giveCameraManager = [&rig](GameManager& gm) { rig.gm = &gm; };
  manager.combat.setCameraTarget = [&rig](PlayerController& combatant) { rig.SetTarget(combatant); };
  // The match interface's hurt flash will shake the view itself; until it exists a hurt local player shakes it.
  manager.combat.hurtFlash = [&rig, &manager] {
    if (manager.doCamShakesOnDamage) rig.DoShake(manager.camShakeAmount, manager.camShakeDuration);
  };
  return rig;
}

// The pools of data/pools.json whose templates exist: one without its template would hand out nothing.
void AddPooler(Engine::Scene& scene) {
  // Added before the file is read: a failed load leaves a pooler without pools, not a scene
  // without a pooler.
  auto& pooler = scene.CreateObject("ObjectPooler").AddComponent<ObjectPooler>();
  std::string error;
  const auto pools = PoolCatalog::Load(PoolCatalog::DefaultFile(), error);
  Base::Log& log = scene.app().log();
  if (!pools) {
    log.Error("Object pools: ", error);
    return;
  }
  for (const Pool& pool : *pools) {
    // Templates must be registered before the scene is built. A pool whose template comes later is
    // dropped here and not looked at again.
    if (scene.app().templates().Has(pool.objectTemplate)) {
      pooler.pools.push_back(pool);
    } else {
      log.Error("Pool \"", pool.poolName, "\" left out: there is no template \"", pool.objectTemplate, "\".");
    }
  }
}

// The item spawner with the settings of the match file's "itemSpawner" section and the power-up list; the
// combatants learn what a power-up gives, and how its taking sounds, from it.
void AddItemSpawner(Engine::Scene& scene, GameManager& manager, const Json* settings) {
  auto& spawner = scene.CreateObject("ItemSpawner").AddComponent<ItemSpawner>();
  spawner.gm = &manager;
  manager.itemSpawner = &spawner;
  std::string error;
  if (settings && !ItemSpawner::ReadSettings(*settings, spawner, error)) {
    Engine::Application::CurrentLog().Error("Match settings ", MatchScene::DefaultFile().string(), ": ", error);
  }
  if (auto list = PowerUp::LoadList(PowerUp::DefaultFile(), error)) {
    spawner.powerUps = std::move(*list);
  } else {
    Engine::Application::CurrentLog().Error("Power-ups left out: ", error);
  }
  manager.combat.powerUp = [&spawner](const std::string& name) -> std::optional<PowerUpGift> {
    const PowerUp* found = spawner.FindPowerUp(name);
    if (!found) return std::nullopt;
    return found->gift();
  };
  manager.combat.powerUpSound = [&spawner](const std::string& name) {
    const PowerUp* found = spawner.FindPowerUp(name);
    return found ? found->pickUpSound : std::string();
  };
}

// Every effect as a template of its name: the fight's (none if data/weapons.json failed) first, then those of
// data/effects.json, which are left out if one of them has a name the fight's have.
void RegisterEffects(const WeaponCatalog* weapons, Engine::TemplateRegistry& templates) {
  EffectCatalog effects;
  std::string error;
  // The first file added has nothing to clash with.
  if (weapons) effects.Add(weapons->effects, WeaponCatalog::DefaultFile(), error);
  auto looks = EffectCatalog::Load(EffectCatalog::DefaultFile(), error);
  if (!looks || !effects.Add(std::move(*looks), EffectCatalog::DefaultFile(), error)) {
    Engine::Application::CurrentLog().Error("Effects left out: ", error);
  }
  effects.Register(templates);
}

}  // namespace

std::filesystem::path MatchScene::DefaultFile() { return DataPaths::Root() / "match.json"; }

bool MatchScene::ReadSettings(const Json& root, GameManager& manager, std::vector<std::string>& mapFiles,
                              std::string& error) {
  return ReadOptional(root, "AITemplate", manager.AITemplate, error) && ReadOptional(root, "maps", mapFiles, error) &&
         ReadOptional(root, "useMobileControls", manager.useMobileControls, error) &&
         ReadOptional(root, "invulnerabilityDuration", manager.invulnerabilityDuration, error) &&
         ReadOptional(root, "preparationTime", manager.preparationTime, error) &&
         ReadOptional(root, "showEnemyHealth", manager.showEnemyHealth, error) &&
         ReadOptional(root, "damagePopups", manager.damagePopups, error) &&
         ReadKillData(root, manager.multiKillMessages, error) &&
         ReadOptional(root, "multikillDuration", manager.multikillDuration, error) &&
         ReadOptional(root, "allowHurtingSelf", manager.allowHurtingSelf, error) &&
         ReadOptional(root, "deadZone", manager.deadZone, error) &&
         ReadOptional(root, "doCamShakesOnDamage", manager.doCamShakesOnDamage, error) &&
         ReadOptional(root, "camShakeAmount", manager.camShakeAmount, error) &&
         ReadOptional(root, "camShakeDuration", manager.camShakeDuration, error);
}

void MatchScene::Build(Engine::Scene& scene, const std::shared_ptr<const WeaponCatalog>& weapons) {
  Engine::Object& managerObject = scene.CreateObject("GameManager");
  managerObject.AddComponent<NetworkView>().viewId = GameManager::kViewId;
  GameManager& manager = managerObject.AddComponent<GameManager>();
  manager.weapons = weapons;

  std::vector<std::string> mapFiles;
  std::string error;
  const std::optional<Json> settings = LoadMatchFile(error);
  if (!settings || !ReadSettings(*settings, manager, mapFiles, error)) {
    Engine::Application::CurrentLog().Error("Match settings ", DefaultFile().string(), ": ", error);
  }
  for (const std::string& file : mapFiles) {
    const auto map = MapData::Load(DataPaths::Root() / file, error);
    if (!map) Engine::Application::CurrentLog().Error("Map left out: ", error);
    // A broken map keeps its place, so that the stored "Map" index names the same map on every peer.
    manager.maps.push_back(map ? &GameMap::Build(scene, *map, static_cast<int>(manager.maps.size())) : nullptr);
  }
  DamageCircleSc::Build(scene);
  const auto section = [&](const char* name) {
    return settings && settings->contains(name) ? &(*settings)[name] : nullptr;
  };
  AddItemSpawner(scene, manager, section("itemSpawner"));
  AddCameraRig(scene, manager, section("camera"));
  AddPooler(scene);
  scene.CreateObject("FightDump").AddComponent<FightDump>().weapons = weapons;
  manager.controlsManager =
      &ControlsLayout::BuildFromFile(scene, ControlsLayout::DefaultFile(), manager.useMobileControls).manager;
  managerObject.AddComponent<MovementRelease>().gm = &manager;
  // After the controls, whose pause button it reads in the same frame; before any combatant, which asks it.
  PauseMenu::Build(scene, manager);
}

void MatchScene::Register(GameApplication& app) {
  std::string weaponsError;
  std::shared_ptr<const WeaponCatalog> weapons;
  if (auto catalog = WeaponCatalog::Load(WeaponCatalog::DefaultFile(), weaponsError)) {
    weapons = std::make_shared<const WeaponCatalog>(std::move(*catalog));
    WeaponCatalog::RegisterTemplates(weapons, app.templates());
  } else {
    Engine::Application::CurrentLog().Error("Weapons, grenades and effects left out: ", weaponsError);
  }
  app.scenes().Register(GameContent::kMatchScene, [weapons](Engine::Scene& scene) { Build(scene, weapons); });
  PickupTemplates::Register(app);

  std::vector<std::string> templates{StoredKeys::kDefaultPlayerTemplate};
  std::vector<CharacterData> characters;
  std::string error;
  if (auto catalog = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error)) {
    characters = std::move(*catalog);
    for (const CharacterData& character : characters) templates.push_back(character.playerTemplateName);
  } else {
    Engine::Application::CurrentLog().Error("Combatant templates of the characters left out: ", error);
  }
  if (const std::string ai = ReadAiTemplate(); !ai.empty()) templates.push_back(ai);
  std::sort(templates.begin(), templates.end());
  templates.erase(std::unique(templates.begin(), templates.end()), templates.end());
  CombatantTemplate::Register(app, templates, characters);
  if (const std::string& watcher = BotTemplates::Default().botSpawnerTemplate; !watcher.empty()) {
    app.templates().Register(watcher, [](Engine::Object& root) { root.AddComponent<BotSpawner>(); });
  }
  RegisterEffects(weapons.get(), app.templates());
}

}  // namespace Orvane
