#include "game/match/PowerUp.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "game/session/DataPaths.h"
#include "game/session/JsonData.h"

namespace Orvane {

std::optional<std::vector<PowerUp>> PowerUp::ParseList(const std::string& json, std::string& error) {
  const std::optional<JsonData::Json> root = JsonData::ParseObject(json, error);
  if (!root) return std::nullopt;
  std::vector<PowerUp> list;
  std::set<std::string> names;
  const bool ok = JsonData::ReadEach(*root, "powerUps", error, [&](const JsonData::Json& entry, size_t i) {
    const std::string context = "powerUps " + std::to_string(i);
    if (!entry.is_object()) {
      error = context + ": not an object";
      return false;
    }
    PowerUp p;
    std::string color = "white";
    const auto read = [&](const char* field, auto& out) {
      return JsonData::ReadOptional(entry, field, out, error, context);
    };
    if (!read("name", p.name) || !read("icon", p.icon) || !read("iconColor", color) ||
        !read("pickUpEffect", p.pickUpEffect) || !read("pickUpSound", p.pickUpSound) ||
        !read("addedHealth", p.addedHealth) ||
        !read("addedHealthkit", p.addedHealthkit) || !read("addedGrenade", p.addedGrenade) ||
        !read("fullRefillAmmo", p.fullRefillAmmo)) {
      return false;
    }
    if (p.name.empty() || !names.insert(p.name).second) {
      error = context + ": needs a \"name\" of its own";
      return false;
    }
    if (std::find(std::begin(kIcons), std::end(kIcons), p.icon) == std::end(kIcons)) {
      error = context + ": \"icon\" must be \"healthKit\", \"grenade\" or \"ammo\"";
      return false;
    }
    const std::optional<Engine::Color> parsed = Engine::Color::Parse(color);
    if (!parsed) {
      error = context + ": \"iconColor\" is not a colour";
      return false;
    }
    p.iconColor = *parsed;
    if (p.addedGrenade < 0) {
      error = context + ": \"addedGrenade\" must not be negative";
      return false;
    }
    list.push_back(std::move(p));
    return true;
  });
  if (!ok) return std::nullopt;
  return list;
}

std::optional<std::vector<PowerUp>> PowerUp::LoadList(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &PowerUp::ParseList);
}

std::filesystem::path PowerUp::DefaultFile() { return DataPaths::Root() / "powerups.json"; }

}  // namespace Orvane
