#pragma once
// The match scene's pool list as data (data/pools.json): each pool's name, the template it copies and how many
// copies it makes at set-up. The names the code spawns from are fixed; the others come with the weapons' data.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/session/Pool.h"

namespace Orvane {

class PoolCatalog {
 public:
  /// Most copies one pool may make at set-up.
  static constexpr int kMaxStartingQuantity = 1000;

  /// Parses the list, in its order; on any fault returns nothing and sets `error` to a message naming the entry.
  static std::optional<std::vector<Pool>> Parse(const std::string& json, std::string& error);
  static std::optional<std::vector<Pool>> Load(const std::filesystem::path& file, std::string& error);
  /// data/pools.json under the data folder.
  static std::filesystem::path DefaultFile();
};

}  // namespace Orvane
