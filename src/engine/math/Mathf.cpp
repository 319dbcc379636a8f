/*
 * Scalar and vector helpers for motion and interpolation, plus conversion between a quaternion and
 * its z angle in degrees. Interpolation goes through Clamp01, so a t outside the range gives an
 * end point.
 */
#include "engine/math/Mathf.h"

#include <cmath>

namespace Engine::Mathf {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 delta = target - current;
  const float distance = glm::length(delta);
  // The zero test matters for a negative maxDelta, where coinciding points would otherwise divide
  // by zero.
  if (distance <= maxDelta || distance == 0.0f) return target;
  return current + delta / distance * maxDelta;
}

Vec2 Normalize(const Vec2& v) {
  const float length = glm::length(v);
  return length > Epsilon ? v / length : Vec2(0.0f);
}

Vec3 Normalize(const Vec3& v) {
  const float length = glm::length(v);
  return length > Epsilon ? v / length : Vec3(0.0f);
}

// nearbyint follows the current rounding mode, which is half to even by default.
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat FromEulerZ(float degrees) { return glm::angleAxis(degrees * Deg2Rad, Vec3(0, 0, 1)); }

float EulerZ(const Quat& q) {
  // For a quarter turn, w and z are both about 0.7071, so siny is 1, cosy is 0 and the angle is
  // 90.
  const float siny = 2.0f * (q.w * q.z + q.x * q.y);
  const float cosy = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
  return std::atan2(siny, cosy) * Rad2Deg;
}

}  // namespace Engine::Mathf
