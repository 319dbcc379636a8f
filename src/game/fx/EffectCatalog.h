#pragma once
// The game's drawn effects as content (data/effects.json): each a named template built from a look (shapes,
// glows, particles, their motion and life), such as the landing puff "LandDust" the pools copy, the health kit's
// closing burst and the pickups' glows; the fight's (the muzzle flash, hits, blasts) are data/weapons.json's.
// Every effect is registered as an object template of its name.
//
//   {"effects": [{"name": "LandDust", "life": {"duration": 0.8}, "children": [...]}, ...]}
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/fx/LookNode.h"

namespace Engine {
class TemplateRegistry;
}

namespace Orvane {

class EffectCatalog {
 public:
  /// Parses the list; on a fault returns nothing with `error` naming the effect and field.
  static std::optional<std::vector<LookNode>> Parse(const std::string& json, std::string& error);
  static std::optional<std::vector<LookNode>> Load(const std::filesystem::path& file, std::string& error);
  /// data/effects.json under the data folder.
  static std::filesystem::path DefaultFile();
  /// Registers every effect of the default file as a template (a fault is logged and registers none).
  static void Register(Engine::TemplateRegistry& templates);
};

}  // namespace Orvane
