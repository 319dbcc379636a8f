/*
 * Reads JSON text into checked C++ values and turns a mismatch into a DataError that says where it
 * happened. ReadFile supplies text, ParseObject makes the root object from it, and the readers
 * take values out of that tree. The `where` argument carries the path to the current value,
 * lengthened by Field and Element on the way down. Readers of a single value check its type before
 * converting it; those that take a key look it up first and then hand over to them.
 */
#include "engine/anim/AnimJson.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace Engine::AnimJson {

// Always throws, so code after a failed check can rely on the condition. An empty `where` stands
// for the top of the document and adds no prefix.
void Fail(const std::string& where, const std::string& what) {
  throw DataError(where.empty() ? what : where + ": " + what);
}

// Field("", "speed") gives "speed", while Field("bones[2]", "speed") gives "bones[2].speed".
std::string Field(const std::string& where, std::string_view key) {
  return where.empty() ? std::string(key) : where + "." + std::string(key);
}

std::string Element(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

Json ParseObject(const std::string& text) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
    const std::string what = e.what();
    // Drops the bracketed id in front; if the phrase is not found, the whole text is kept.
    const size_t at = what.find("parse error");
    Fail("", "not valid JSON (" + (at == std::string::npos ? what : what.substr(at)) + ")");
  }
  if (!root.is_object()) Fail("", "expected a JSON object at the top");
  return root;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail("", "cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const Json& RequireObject(const Json& value, const std::string& where) {
  if (!value.is_object()) Fail(where, "expected an object");
  return value;
}

const Json& RequireArray(const Json& value, const std::string& where) {
  if (!value.is_array()) Fail(where, "expected an array");
  return value;
}

// Stops at the first key outside the list, so a misspelt optional field is reported instead of
// silently leaving its fallback in use.
void OnlyKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& where) {
  for (const auto& item : object.items()) {
    bool known = false;
    for (std::string_view key : keys) known = known || item.key() == key;
    if (!known) {
      std::string list;
      for (std::string_view key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
      Fail(Field(where, item.key()), "unknown field (expected one of: " + list + ")");
    }
  }
}

// The pointer leads into `object` and must not outlive it. A key present with the value null still
// gives a pointer, so the readers with a fallback refuse it; the fallback covers absence alone.
const Json* Optional(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& Require(const Json& object, std::string_view key, const std::string& where) {
  const Json* value = Optional(object, key);
  if (!value) Fail(where, "missing field \"" + std::string(key) + "\"");
  return *value;
}

std::string String(const Json& value, const std::string& where) {
  if (!value.is_string()) Fail(where, "expected a string");
  return value.get<std::string>();
}

float Number(const Json& value, const std::string& where) {
  if (!value.is_number()) Fail(where, "expected a number");
  const double number = value.get<double>();
  // Tested as a double, before narrowing: 1e39 is finite here but exceeds the largest float, about
  // 3.4e38.
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    Fail(where, "number out of range");
  }
  return static_cast<float>(number);
}

int Integer(const Json& value, const std::string& where) {
  // The parser decides by notation: 3 is an integer, while 3.0 is stored as floating point and
  // refused.
  if (!value.is_number_integer()) Fail(where, "expected a whole number");
  const auto number = value.get<int64_t>();
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    Fail(where, "number out of range");
  }
  return static_cast<int>(number);
}

bool Boolean(const Json& value, const std::string& where) {
  if (!value.is_boolean()) Fail(where, "expected true or false");
  return value.get<bool>();
}

Color ColorValue(const Json& value, const std::string& where) {
  // A value that is not text already fails inside String; the message below is for text that
  // Color::Parse does not accept.
  const std::optional<Color> color = Color::Parse(String(value, where));
  if (!color) Fail(where, "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a colour name)");
  return *color;
}

std::string String(const Json& object, std::string_view key, const std::string& where, std::string fallback) {
  const Json* value = Optional(object, key);
  return value ? String(*value, Field(where, key)) : fallback;
}

float Number(const Json& object, std::string_view key, const std::string& where, float fallback) {
  const Json* value = Optional(object, key);
  return value ? Number(*value, Field(where, key)) : fallback;
}

bool Boolean(const Json& object, std::string_view key, const std::string& where, bool fallback) {
  const Json* value = Optional(object, key);
  return value ? Boolean(*value, Field(where, key)) : fallback;
}

}  // namespace Engine::AnimJson
