/*
 * Names the type a Value holds by indexing a table that must keep the variant's order.
 */
#include "engine/core/Value.h"

namespace Engine {

const char* ValueTypeName(const Value& value) {
  static constexpr const char* kNames[] = {"none",     "bool",     "byte",  "int",  "float", "double",
                                           "string",   "string[]", "int[]", "vec2", "vec3",  "vec3[]"};
  return kNames[value.index()];
}

}  // namespace Engine
