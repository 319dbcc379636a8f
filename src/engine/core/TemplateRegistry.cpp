/*
 * Looks up template builders by name and lists the registered names in sorted order.
 */
#include "engine/core/TemplateRegistry.h"

namespace Engine {

// The pointer into the map stays valid while other templates are added.
const TemplateRegistry::Builder* TemplateRegistry::Find(const std::string& name) const {
  auto it = builders_.find(name);
  return it == builders_.end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, builder] : builders_) names.push_back(name);
  return names;
}

}  // namespace Engine
