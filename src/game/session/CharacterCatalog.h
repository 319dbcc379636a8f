#pragma once
// The character list in its one order: every menu, the shop and every peer index characters by it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/session/CharacterData.h"

namespace Orvane {

class CharacterCatalog {
 public:
  /// Parses the list; on any fault returns nothing and sets `error` to a message naming the entry and field.
  static std::optional<std::vector<CharacterData>> Parse(const std::string& json, std::string& error);
  /// Reads data/characters.json (or another file).
  static std::optional<std::vector<CharacterData>> Load(const std::filesystem::path& file, std::string& error);
  /// The default file under the data folder.
  static std::filesystem::path DefaultFile();
};

}  // namespace Orvane
