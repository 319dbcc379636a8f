#pragma once
// Object templates by name: a template builds its components and children into a fresh root object.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Engine {

class Object;

class TemplateRegistry {
 public:
  using Builder = std::function<void(Object& root)>;

  /// Registers (or replaces) a template.
  void Register(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }
  const Builder* Find(const std::string& name) const;
  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Builder> builders_;
};

}  // namespace Engine
