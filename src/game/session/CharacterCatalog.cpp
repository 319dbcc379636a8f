/*
 * Reads the character list as all or nothing: one faulty entry rejects the whole file, because
 * dropping it would shift the index of each character after it. Load hands the file to Parse,
 * which builds the list in file order and requires a unique template name per entry.
 */
#include "game/session/CharacterCatalog.h"

#include <set>

#include "game/session/DataPaths.h"
#include "game/session/JsonData.h"

namespace Orvane {

std::optional<std::vector<CharacterData>> CharacterCatalog::Parse(const std::string& json, std::string& error) {
  const std::optional<JsonData::Json> root = JsonData::ParseObject(json, error);
  if (!root) return std::nullopt;
  // The key's presence is tested first, so the lookup on the const object is made only when there
  // is something to find.
  if (!root->contains("characters") || !(*root)["characters"].is_array()) {
    error = "expected an object with a \"characters\" array";
    return std::nullopt;
  }
  std::vector<CharacterData> characters;
  std::set<std::string> templates;
  for (const JsonData::Json& entry : (*root)["characters"]) {
    // Earlier entries were either appended or ended the parse, so the size is this entry's index:
    // the third one is reported as "character 2".
    const std::string context = "character " + std::to_string(characters.size());
    if (!entry.is_object()) {
      error = context + " is not an object";
      return std::nullopt;
    }
    CharacterData c;
    const auto read = [&](const char* field, auto& out) {
      return JsonData::ReadOptional(entry, field, out, error, context);
    };
    const bool ok = read("displayName", c.displayName) && read("icon", c.icon) &&
                    read("playerTemplateName", c.playerTemplateName) && read("maxHealth", c.maxHealth) &&
                    read("moveSpeed", c.moveSpeed) && read("jumpForce", c.jumpForce) &&
                    read("startingWeapon", c.startingWeapon) && read("WeaponImage", c.WeaponImage) &&
                    read("buyValue", c.buyValue) && read("grenades", c.grenades) && read("healthkit", c.healthkit) &&
                    read("footstepSFX", c.footstepSFX) && read("jumpSFX", c.jumpSFX) &&
                    read("landingsSFX", c.landingsSFX);
    if (!ok) return std::nullopt;
    if (c.playerTemplateName.empty()) {
      error = context + ": \"playerTemplateName\" is missing";
      return std::nullopt;
    }
    // The insertion doubles as the duplicate test: it fails when an earlier entry took the name,
    // and the message names the later of the two.
    if (!templates.insert(c.playerTemplateName).second) {
      error = context + ": template \"" + c.playerTemplateName + "\" is used twice";
      return std::nullopt;
    }
    characters.push_back(std::move(c));
  }
  if (characters.empty()) {
    error = "the character list is empty";
    return std::nullopt;
  }
  return characters;
}

std::optional<std::vector<CharacterData>> CharacterCatalog::Load(const std::filesystem::path& file,
                                                                  std::string& error) {
  return JsonData::LoadFile(file, error, &CharacterCatalog::Parse);
}

std::filesystem::path CharacterCatalog::DefaultFile() { return DataPaths::Root() / "characters.json"; }

}  // namespace Orvane
