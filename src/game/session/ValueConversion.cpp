/*
 * Converts values between wire and engine form, one at a time or as whole arrays. The array
 * overloads call the single-value ones and keep order and length, so an element without an engine
 * form becomes an empty value in its place.
 */
#include "game/session/ValueConversion.h"

namespace Orvane::ValueConversion {

Engine::Value ToEngine(const Net::Value& value) {
  switch (value.Type()) {
    case Net::ValueType::Bool: return *value.Get<bool>();
    case Net::ValueType::Byte: return *value.Get<uint8_t>();
    case Net::ValueType::Int: return *value.Get<int32_t>();
    case Net::ValueType::Double: return *value.Get<double>();
    case Net::ValueType::String: return *value.Get<std::string>();
    case Net::ValueType::StringArray: return *value.Get<std::vector<std::string>>();
    case Net::ValueType::IntArray: return *value.Get<std::vector<int32_t>>();
    case Net::ValueType::Vec2: return *value.Get<Engine::Vec2>();
    case Net::ValueType::Vec3: return *value.Get<Engine::Vec3>();
    case Net::ValueType::Vec3Array: return *value.Get<std::vector<Engine::Vec3>>();
    // Listed by name rather than under a default, so compilers can warn when a new type is not
    // handled.
    case Net::ValueType::Null:
    case Net::ValueType::Hashtable:
    case Net::ValueType::Array: return std::monostate{};
  }
  // Reached only when the type matches no case above.
  return std::monostate{};
}

Net::Value ToNet(const Engine::Value& value) {
  return std::visit(
      [](const auto& v) -> Net::Value {
        using T = std::decay_t<decltype(v)>;
        // An empty engine value becomes a default-constructed wire value.
        if constexpr (std::is_same_v<T, std::monostate>) {
          return Net::Value();
        } else if constexpr (std::is_same_v<T, float>) {
          // Widening float to double loses nothing, but the value comes back through ToEngine's
          // Double case as a double.
          return Net::Value(static_cast<double>(v));
        } else {
          return Net::Value(v);
        }
      },
      value);
}

std::vector<Engine::Value> ToEngine(const Net::ValueArray& values) {
  std::vector<Engine::Value> out;
  out.reserve(values.size());
  for (const auto& v : values) out.push_back(ToEngine(v));
  return out;
}

Net::ValueArray ToNet(const std::vector<Engine::Value>& values) {
  Net::ValueArray out;
  out.reserve(values.size());
  for (const auto& v : values) out.push_back(ToNet(v));
  return out;
}

}  // namespace Orvane::ValueConversion
