/*
 * Reads a JSON list of looks and turns each into an object template. Register goes through Load
 * and Parse, and the registry is touched only once the whole list has parsed without a repeated
 * name, so one bad effect keeps out all of them.
 */
#include "game/fx/EffectCatalog.h"

#include <memory>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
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

void EffectCatalog::Register(Engine::TemplateRegistry& templates) {
  std::string error;
  auto effects = Load(DefaultFile(), error);
  if (!effects) {
    Engine::Application::CurrentLog().Error("Effects left out: ", error);
    return;
  }
  for (LookNode& effect : *effects) {
    // The registered lambda outlives `effects`, so it holds its look by shared pointer; copies of
    // the lambda then share one node tree instead of duplicating it.
    const auto look = std::make_shared<const LookNode>(std::move(effect));
    templates.Register(look->name, [look](Engine::Object& root) { look->Dress(root); });
  }
}

}  // namespace Orvane
