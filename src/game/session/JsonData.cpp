/*
 * Turns JSON text into typed values, reporting failure through a false or empty result. Text from
 * ReadFile goes to ParseObject, and the field readers then pick values out of the parsed object. A
 * reader assigns its output only once the value has passed, so defaults set beforehand survive
 * both absence and failure.
 */
#include "game/session/JsonData.h"

#include <fstream>
#include <sstream>

namespace Orvane::JsonData {

std::optional<Json> ParseObject(const std::string& text, std::string& error) {
  Json root;
  try {
    // Json::parse throws on malformed text, an empty string included; the catch turns that into a
    // message.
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
  // The array and size tests come first because the indexing after them relies on both elements
  // existing.
  if (!node.is_array() || node.size() != 2 || !node[0].is_number() || !node[1].is_number()) return false;
  out = {node[0].get<float>(), node[1].get<float>()};
  return true;
}

namespace {
std::string Named(const std::string& context, const char* field) {
  return (context.empty() ? "" : context + ": ") + "\"" + field + "\"";
}
}  // namespace

bool ReadVec2Field(const Json& object, const char* field, Engine::Vec2& out, std::string& error,
                   const std::string& context) {
  // Only absence keeps the default: an explicit null counts as present and fails below. The check
  // also guards the const operator[], which must not be given a missing key.
  if (!object.contains(field)) return true;
  if (ReadVec2(object[field], out)) return true;
  error = Named(context, field) + " must be two numbers";
  return false;
}

bool ReadRange(const Json& object, const char* field, Engine::Vec2& out, std::string& error,
               const std::string& context) {
  if (!object.contains(field)) return true;
  const Json& value = object[field];
  if (value.is_number()) {
    out = Engine::Vec2(value.get<float>());
    return true;
  }
  if (ReadVec2(value, out)) return true;
  error = Named(context, field) + " must be a number or two numbers";
  return false;
}

bool ReadColor(const Json& object, const char* field, Engine::Color& out, std::string& error,
               const std::string& context) {
  if (!object.contains(field)) return true;
  const Json& value = object[field];
  if (value.is_string()) {
    if (const auto color = Engine::Color::Parse(value.get<std::string>())) {
      out = *color;
      return true;
    }
  }
  error = Named(context, field) + " is not a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a name)";
  return false;
}

bool ReadEach(const Json& root, const char* field, std::string& error,
              const std::function<bool(const Json& entry, size_t index)>& read) {
  if (!root.contains(field)) return true;
  if (!root[field].is_array()) {
    error = std::string("\"") + field + "\" is not an array";
    return false;
  }
  for (size_t i = 0; i < root[field].size(); ++i) {
    // No message is set here, so `read` must fill in its own error before returning false.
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
  // An empty file yields an empty string, not nullopt.
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace Orvane::JsonData
