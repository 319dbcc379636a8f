#pragma once
// Single-precision game math with the engine's documented rounding and clamping rules.
#include "base/math/Vectors.h"

namespace Engine {

// The engine's and the game's names for the shared vector types.
using Base::Vec2;
using Base::Vec3;
using Base::Quat;

namespace Mathf {

inline constexpr float Rad2Deg = 57.29578f;
inline constexpr float Deg2Rad = 1.0f / 57.29578f;
inline constexpr float Epsilon = 1e-5f;

/// Clamps `t` into [0, 1] before interpolating.
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
/// Moves `current` towards `target` by at most `maxDelta`, never past it.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// The zero vector for inputs shorter than 1e-5.
Vec2 Normalize(const Vec2& v);
Vec3 Normalize(const Vec3& v);
/// Rounds half to even (2.5 -> 2, 3.5 -> 4).
int RoundToInt(float v);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
/// Spherical interpolation with `t` clamped into [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Rotation about the z axis by `degrees`.
Quat FromEulerZ(float degrees);
/// The z angle of a rotation, in degrees within (-180, 180].
float EulerZ(const Quat& q);

}  // namespace Mathf
}  // namespace Engine
