#pragma once
// Between the room service's wire values and the engine's method arguments.
#include <vector>

#include "engine/core/Value.h"
#include "engine/math/Mathf.h"
#include "net/wire/Value.h"

namespace Orvane::ValueConversion {

/// Floats travel as doubles; tables and nested arrays have no engine form and come back as none.
Engine::Value ToEngine(const Net::Value& value);
Net::Value ToNet(const Engine::Value& value);
std::vector<Engine::Value> ToEngine(const Net::ValueArray& values);
Net::ValueArray ToNet(const std::vector<Engine::Value>& values);

}  // namespace Orvane::ValueConversion
