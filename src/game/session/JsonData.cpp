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
