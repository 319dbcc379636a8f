#pragma once
// Every short effect the game draws, whichever file defines it, as an object template of its name, all built the
// one way (LookNode::Dress). data/effects.json writes its effects as looks (shapes, glows, particles, their motion
// and life), such as the landing puff "LandDust" the pools copy, the health kit's closing burst and the pickups'
// glows; data/weapons.json writes the fight's (the muzzle flash, hits, blasts) in a form of its own, which
// WeaponCatalog reads into looks with a life and a sound. A name stands for one effect over all the files.
//
//   {"effects": [{"name": "LandDust", "life": {"duration": 0.8}, "children": [...]}, ...]}
#include <filesystem>
#include <map>
#include <memory>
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
  /// Parses the list of data/effects.json's form; on a fault returns nothing with `error` naming the effect and
  /// field.
  static std::optional<std::vector<LookNode>> Parse(const std::string& json, std::string& error);
  static std::optional<std::vector<LookNode>> Load(const std::filesystem::path& file, std::string& error);
  /// data/effects.json under the data folder.
  static std::filesystem::path DefaultFile();

  /// Adds the effects `file` defines. If one has the name of an effect added before, none is added and `error`
  /// names the effect and both files.
  bool Add(std::vector<LookNode> effects, const std::filesystem::path& file, std::string& error);
  /// Registers every effect added as a template of its name.
  void Register(Engine::TemplateRegistry& templates) const;

 private:
  struct Defined {
    std::shared_ptr<const LookNode> look;
    std::filesystem::path file;
  };
  std::map<std::string, Defined> effects_;
};

}  // namespace Orvane
