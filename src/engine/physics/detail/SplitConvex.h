#pragma once
// Internal: splits a closed outline into convex pieces Box2D accepts.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/math/Mathf.h"

namespace Engine::detail {

/// Counter-clockwise convex pieces covering the outline: the outline itself when it is convex with at most
/// `maxVertices` corners, else triangles by ear clipping. Duplicate and collinear corners are dropped; an
/// outline of no area gives no piece.
std::vector<std::vector<Vec2>> SplitConvex(std::span<const Vec2> outline, size_t maxVertices);

}  // namespace Engine::detail
