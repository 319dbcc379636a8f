#include "game/session/JsonData.h"

#include <fstream>
#include <sstream>

namespace Orvane::JsonData {

std::optional<Json> ParseObject(const std::string& text, std::string& error) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "expected an object";
    return std::nullopt;
  }
  return root;
}

bool ReadVec2(const Json& node, Engine::Vec2& out) {
  if (!node.is_array() || node.size() != 2 || !node[0].is_number() || !node[1].is_number()) return false;
  out = {node[0].get<float>(), node[1].get<float>()};
  return true;
}

bool ReadEach(const Json& root, const char* field, std::string& error,
              const std::function<bool(const Json& entry, size_t index)>& read) {
  if (!root.contains(field)) return true;
  if (!root[field].is_array()) {
    error = std::string("\"") + field + "\" is not an array";
    return false;
  }
  for (size_t i = 0; i < root[field].size(); ++i) {
    if (!read(root[field][i], i)) return false;
  }
  return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace Orvane::JsonData
