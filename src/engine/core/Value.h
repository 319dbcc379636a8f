#pragma once
// A typed argument of a named method call (delayed calls pass none; remote calls pass several).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/Mathf.h"

namespace Engine {

using Value = std::variant<std::monostate, bool, uint8_t, int32_t, float, double, std::string, std::vector<std::string>,
                           std::vector<int32_t>, Vec2, Vec3, std::vector<Vec3>>;

/// Reads `value` as a T. Integers widen to int, floats and doubles convert into each other; nothing else converts.
template <class T>
bool ValueAs(const Value& value, T& out) {
  if (const T* exact = std::get_if<T>(&value)) {
    out = *exact;
    return true;
  }
  if constexpr (std::is_same_v<T, int32_t>) {
    if (const uint8_t* b = std::get_if<uint8_t>(&value)) { out = *b; return true; }
  } else if constexpr (std::is_same_v<T, float>) {
    if (const double* d = std::get_if<double>(&value)) { out = static_cast<float>(*d); return true; }
  } else if constexpr (std::is_same_v<T, double>) {
    if (const float* f = std::get_if<float>(&value)) { out = *f; return true; }
  }
  return false;
}

const char* ValueTypeName(const Value& value);

}  // namespace Engine
