#pragma once
// What a collision-enter report tells the components of one side. Valid during the call only.
#include "engine/math/Mathf.h"

namespace Engine {

class Collider2D;
class Rigidbody2D;

struct Collision2D {
  Collider2D* collider = nullptr;         ///< the other side's collider
  Collider2D* otherCollider = nullptr;    ///< this side's collider
  Rigidbody2D* rigidbody = nullptr;       ///< the other side's body, nullptr for a static collider
  Rigidbody2D* otherRigidbody = nullptr;  ///< this side's body
  Vec2 point{0.0f};                       ///< world contact point (mean of the contact points)
  Vec2 normal{0.0f};                      ///< unit normal pointing from the other collider towards this one
  Vec2 relativeVelocity{0.0f};            ///< the other side's velocity minus this side's at the point, when
                                          ///< contact began
};

}  // namespace Engine
