#pragma once
// Reading the game's JSON content files with errors that name the file and the field.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/ContentCache.h"
#include "engine/math/Mathf.h"
#include "engine/render/Color.h"

namespace Orvane::JsonData {

using Json = nlohmann::json;

/// The text as a JSON object, or nothing with `error` saying why.
std::optional<Json> ParseObject(const std::string& text, std::string& error);

/// Reads `field` of `object` into `out` when it is present (else `out` keeps its default). False, with `error`
/// naming the field (after `context`, when given), when it has the wrong type.
template <class T>
bool ReadOptional(const Json& object, const char* field, T& out, std::string& error,
                  const std::string& context = "") {
  if (!object.contains(field)) return true;
  try {
    out = object.at(field).get<T>();
    return true;
  } catch (const Json::exception&) {
    error = (context.empty() ? "" : context + ": ") + "field \"" + field + "\" has the wrong type";
    return false;
  }
}

/// Reads a two-number array into `out`; false (and `out` untouched) for anything else.
bool ReadVec2(const Json& node, Engine::Vec2& out);

/// Reads the two-number array `field` of `object` into `out` when present. False, with `error` naming the field
/// (after `context`), when it is something else.
bool ReadVec2Field(const Json& object, const char* field, Engine::Vec2& out, std::string& error,
                   const std::string& context = "");

/// Reads a range when present: two numbers [min, max], or one number for both. False, with `error`, otherwise.
bool ReadRange(const Json& object, const char* field, Engine::Vec2& out, std::string& error,
               const std::string& context = "");

/// Reads a colour when present: "#RRGGBB", "#RRGGBBAA" or a colour name. False, with `error`, otherwise.
bool ReadColor(const Json& object, const char* field, Engine::Color& out, std::string& error,
               const std::string& context = "");

/// Hands each entry of the array `field` of `root` to `read(entry, index)`, stopping at the first that fails;
/// a missing field reads as empty. False, with `error` naming the field, when it is not an array.
bool ReadEach(const Json& root, const char* field, std::string& error,
              const std::function<bool(const Json& entry, size_t index)>& read);

/// Reads the whole file, or nothing with `error` = "cannot read <file>".
std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string& error);

/// Reads the file and hands its text to `parse(text, error)`; a failure's message starts with the file name.
/// The file is parsed once per process (Engine::ContentCache); each call gets its own copy of the value.
template <class Parse>
auto LoadFile(const std::filesystem::path& file, std::string& error, Parse parse)
    -> decltype(parse(std::string(), error)) {
  using Value = typename decltype(parse(std::string(), error))::value_type;
  const auto shared = Engine::ContentCache::Get<Value>(
      file, error, [&parse](const std::filesystem::path& path, std::string& why) -> std::shared_ptr<const Value> {
        const std::optional<std::string> text = ReadFile(path, why);
        if (!text) return nullptr;
        auto parsed = parse(*text, why);
        if (!parsed) {
          why = path.string() + ": " + why;
          return nullptr;
        }
        return std::make_shared<const Value>(std::move(*parsed));
      });
  if (!shared) return std::nullopt;
  return *shared;
}

}  // namespace Orvane::JsonData
