#pragma once
// Strict reading of animation data files: every refusal names the file's field path ("layers[0].states[2]").
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/render/Color.h"

namespace Engine::AnimJson {

using Json = nlohmann::json;

/// Thrown inside the loaders only; Parse/Load turn it into their error text.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what);

/// `where` + "." + key, or + "[index]".
std::string Field(const std::string& where, std::string_view key);
std::string Element(const std::string& where, size_t index);

/// The text as a JSON object.
Json ParseObject(const std::string& text);
/// The file's text; throws DataError("cannot read <file>").
std::string ReadFile(const std::filesystem::path& file);

const Json& RequireObject(const Json& value, const std::string& where);
const Json& RequireArray(const Json& value, const std::string& where);
/// Refuses any key not listed, so a misspelt field is reported instead of silently ignored.
void OnlyKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& where);

const Json* Optional(const Json& object, std::string_view key);
const Json& Require(const Json& object, std::string_view key, const std::string& where);

std::string String(const Json& value, const std::string& where);
float Number(const Json& value, const std::string& where);
int Integer(const Json& value, const std::string& where);
bool Boolean(const Json& value, const std::string& where);
Color ColorValue(const Json& value, const std::string& where);

std::string String(const Json& object, std::string_view key, const std::string& where, std::string fallback);
float Number(const Json& object, std::string_view key, const std::string& where, float fallback);
bool Boolean(const Json& object, std::string_view key, const std::string& where, bool fallback);

/// Runs `read()` and turns a DataError or a JSON error into nothing with `error` = "<file>: <message>".
template <class Read>
auto Guarded(const std::string& file, std::string& error, Read read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const DataError& e) {
    error = file.empty() ? e.what() : file + ": " + e.what();
  } catch (const Json::exception& e) {
    error = (file.empty() ? "" : file + ": ") + e.what();
  }
  return std::nullopt;
}

}  // namespace Engine::AnimJson
