/*
 * Turns JSON text with a "pools" array into checked Pool records. Parsing is all or nothing: the
 * first bad entry discards the whole result and leaves the reason in the error string. Load
 * applies the same checks to a file.
 */
#include "game/session/PoolCatalog.h"

#include "game/session/DataPaths.h"
#include "game/session/JsonData.h"

namespace Orvane {

std::optional<std::vector<Pool>> PoolCatalog::Parse(const std::string& json, std::string& error) {
  const std::optional<JsonData::Json> root = JsonData::ParseObject(json, error);
  if (!root) return std::nullopt;
  if (!root->contains("pools") || !(*root)["pools"].is_array()) {
    error = "expected an object with a \"pools\" array";
    return std::nullopt;
  }
  std::vector<Pool> pools;
  for (const JsonData::Json& entry : (*root)["pools"]) {
    // The list holds the entries accepted so far, so its size is this entry's index: the third one
    // is "pool 2".
    const std::string context = "pool " + std::to_string(pools.size());
    if (!entry.is_object()) {
      error = context + " is not an object";
      return std::nullopt;
    }
    Pool pool;
    if (!JsonData::ReadOptional(entry, "poolName", pool.poolName, error, context) ||
        !JsonData::ReadOptional(entry, "template", pool.objectTemplate, error, context) ||
        !JsonData::ReadOptional(entry, "startingQuantity", pool.startingQuantity, error, context)) {
      return std::nullopt;
    }
    // An absent field and one given as an empty string both leave the value empty, so both are
    // refused with the same message.
    for (const auto& [field, value] : {std::pair{"poolName", &pool.poolName}, {"template", &pool.objectTemplate}}) {
      if (value->empty()) {
        error = context + ": \"" + field + "\" is missing";
        return std::nullopt;
      }
    }
    // 0 is accepted: such a pool starts empty and grows when ObjectPooler::Spawn first asks for a
    // copy.
    if (pool.startingQuantity < 0 || pool.startingQuantity > kMaxStartingQuantity) {
      error = context + ": \"startingQuantity\" must be 0 to " + std::to_string(kMaxStartingQuantity);
      return std::nullopt;
    }
    pools.push_back(std::move(pool));
  }
  return pools;
}

std::optional<std::vector<Pool>> PoolCatalog::Load(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &PoolCatalog::Parse);
}

std::filesystem::path PoolCatalog::DefaultFile() { return DataPaths::Root() / "pools.json"; }

}  // namespace Orvane
