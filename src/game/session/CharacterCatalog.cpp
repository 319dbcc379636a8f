#include "game/session/CharacterCatalog.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game/session/DataPaths.h"

namespace Orvane {

namespace {

using Json = nlohmann::json;

template <class T>
bool Read(const Json& entry, const char* field, T& out, std::string& error, size_t index) {
  if (!entry.contains(field)) return true;  // keeps the default
  try {
    out = entry.at(field).get<T>();
    return true;
  } catch (const Json::exception&) {
    error = "character " + std::to_string(index) + ": field \"" + field + "\" has the wrong type";
    return false;
  }
}

}  // namespace

std::optional<std::vector<CharacterData>> CharacterCatalog::Parse(const std::string& json, std::string& error) {
  Json root;
  try {
    root = Json::parse(json);
  } catch (const Json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return std::nullopt;
  }
  if (!root.is_object() || !root.contains("characters") || !root["characters"].is_array()) {
    error = "expected an object with a \"characters\" array";
    return std::nullopt;
  }
  std::vector<CharacterData> characters;
  std::set<std::string> templates;
  size_t index = 0;
  for (const Json& entry : root["characters"]) {
    if (!entry.is_object()) {
      error = "character " + std::to_string(index) + " is not an object";
      return std::nullopt;
    }
    CharacterData c;
    const bool ok = Read(entry, "displayName", c.displayName, error, index) &&
                    Read(entry, "icon", c.icon, error, index) &&
                    Read(entry, "playerTemplateName", c.playerTemplateName, error, index) &&
                    Read(entry, "maxHealth", c.maxHealth, error, index) &&
                    Read(entry, "moveSpeed", c.moveSpeed, error, index) &&
                    Read(entry, "jumpForce", c.jumpForce, error, index) &&
                    Read(entry, "startingWeapon", c.startingWeapon, error, index) &&
                    Read(entry, "WeaponImage", c.WeaponImage, error, index) &&
                    Read(entry, "buyValue", c.buyValue, error, index) &&
                    Read(entry, "grenades", c.grenades, error, index) &&
                    Read(entry, "healthkit", c.healthkit, error, index) &&
                    Read(entry, "footstepSFX", c.footstepSFX, error, index) &&
                    Read(entry, "jumpSFX", c.jumpSFX, error, index) &&
                    Read(entry, "landingsSFX", c.landingsSFX, error, index);
    if (!ok) return std::nullopt;
    if (c.playerTemplateName.empty()) {
      error = "character " + std::to_string(index) + ": \"playerTemplateName\" is missing";
      return std::nullopt;
    }
    if (!templates.insert(c.playerTemplateName).second) {
      error = "character " + std::to_string(index) + ": template \"" + c.playerTemplateName + "\" is used twice";
      return std::nullopt;
    }
    characters.push_back(std::move(c));
    ++index;
  }
  if (characters.empty()) {
    error = "the character list is empty";
    return std::nullopt;
  }
  return characters;
}

std::optional<std::vector<CharacterData>> CharacterCatalog::Load(const std::filesystem::path& file,
                                                                  std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = Parse(text.str(), error);
  if (!parsed) error = file.string() + ": " + error;
  return parsed;
}

std::filesystem::path CharacterCatalog::DefaultFile() { return DataPaths::Root() / "characters.json"; }

}  // namespace Orvane
