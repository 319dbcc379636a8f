#pragma once
// The match scene "Game": the match manager on its networked scene object, configured from data/match.json,
// every map of that file in order, the controls, the object pool (data/pools.json) and the pause menu; plus
// the combatant templates it spawns.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/session/JsonData.h"

namespace Engine {
class Scene;
}

namespace Orvane {

class GameApplication;
class GameManager;
class WeaponCatalog;

class MatchScene {
 public:
  /// Registers the scene, the combatant templates (every character's template and the bot template) and the
  /// fight's templates (data/weapons.json).
  static void Register(GameApplication& app);
  /// Builds the scene; its match manager reads weapon damage from `weapons` (none: every weapon hit is lost).
  static void Build(Engine::Scene& scene, const std::shared_ptr<const WeaponCatalog>& weapons);

  /// Applies the settings of a match file's object to `manager` and returns the map files it lists, in order
  /// (relative to the data folder). On a fault returns false with `error` naming the field; `manager` may be
  /// half set.
  static bool ReadSettings(const JsonData::Json& root, GameManager& manager, std::vector<std::string>& mapFiles,
                           std::string& error);
  static std::filesystem::path DefaultFile();
};

}  // namespace Orvane
