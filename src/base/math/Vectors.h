#pragma once
// The small vector types every layer shares: glm's. Their default constructors leave the components
// uninitialised; brace-initialise (`Vec3{}` is zero) where a default matters. A Quat is built from (w, x, y, z).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Base {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

}  // namespace Base
