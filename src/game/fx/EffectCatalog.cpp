#include "game/fx/EffectCatalog.h"

#include <set>

#include "engine/core/TemplateRegistry.h"
#include "game/session/DataPaths.h"

namespace Orvane {

std::optional<std::vector<LookNode>> EffectCatalog::Parse(const std::string& json, std::string& error) {
  const std::optional<JsonData::Json> root = JsonData::ParseObject(json, error);
  if (!root) return std::nullopt;
  std::vector<LookNode> effects;
  if (!LookNode::ReadAll(*root, "effects", effects, error, "")) return std::nullopt;
  std::set<std::string> names;
  for (const LookNode& effect : effects) {
    if (!names.insert(effect.name).second) {
      error = "effect \"" + effect.name + "\" is defined twice";
      return std::nullopt;
    }
  }
  return effects;
}

std::optional<std::vector<LookNode>> EffectCatalog::Load(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &EffectCatalog::Parse);
}

std::filesystem::path EffectCatalog::DefaultFile() { return DataPaths::Root() / "effects.json"; }

bool EffectCatalog::Add(std::vector<LookNode> effects, const std::filesystem::path& file, std::string& error) {
  for (const LookNode& effect : effects) {
    if (const auto other = effects_.find(effect.name); other != effects_.end()) {
      error = "effect \"" + effect.name + "\" is defined in " + other->second.file.string() + " and again in " +
              file.string() + " (an effect's name is its template's)";
      return false;
    }
  }
  for (LookNode& effect : effects) {
    std::string name = effect.name;
    effects_.emplace(std::move(name), Defined{std::make_shared<const LookNode>(std::move(effect)), file});
  }
  return true;
}

void EffectCatalog::Register(Engine::TemplateRegistry& templates) const {
  for (const auto& [name, defined] : effects_) {
    templates.Register(name, [look = defined.look](Engine::Object& root) { look->Dress(root); });
  }
}

}  // namespace Orvane
