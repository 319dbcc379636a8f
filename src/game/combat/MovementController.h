#pragma once
// Moves a combatant's body from the movement input its per-frame step hands over, finds out whether it stands
// on something, and starts jumps. Runs on every peer; only the controlling peer moves the body, and every other
// peer's copy is heavy and weightless, placed by the state stream. Who controls is asked every frame, so a bot
// moves on whichever peer is master now.
#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {
class Rigidbody2D;
}

namespace Orvane {

class MovementController : public Engine::Component {
 public:
  /// A copy on a peer that does not control the combatant: heavy enough not to be pushed, and weightless.
  static constexpr float kCopyMass = 1000.0f;

  // --- Settings (the combatant template) ---
  /// Ground probe: a circle of this radius (world units) at the combatant's position plus the offset.
  float groundCheckerRadius = 0.25f;
  Engine::Vec2 groundCheckerOffset{0.0f};
  Engine::Rigidbody2D* rg = nullptr;
  /// Copied from the character at set-up: horizontal speed is moveSpeed / 10 per unit of input, vertical / 5.
  float moveSpeed = 0.0f;
  /// Vertical speed of a jump, world units per second.
  float jumpForce = 0.0f;

  // --- State ---
  /// Whether a jump may start; recomputed every frame.
  bool allowJump = true;
  /// What the physics step turns into velocity.
  Engine::Vec2 movement{0.0f};
  /// The probe touched another object this frame.
  bool isGrounded = false;

  /// Whether this peer controls the combatant, asked afresh each time.
  bool isMine() const;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  /// The movement input of this frame (from the combatant's per-frame step); also drives the run animation, the
  /// run dust and the facing.
  void InputMovement(float x, float y);
  /// Starts a jump: the "Jump" animation and a launch at jumpForce.
  void Jump();
  void JumpOff();
  /// Gives the body a vertical speed that lasts while it rises faster than the input would move it (jumps and
  /// jump pads).
  void Launch(float verticalSpeed);

 private:
  void SetControlled(bool controlled);

  float inputX_ = 0.0f;
  float inputY_ = 0.0f;
  bool launched_ = false;
  /// How the body is configured now, and the template's own mass and gravity scale to give back.
  bool controlled_ = true;
  float ownMass_ = 1.0f;
  float ownGravityScale_ = 1.0f;
};

}  // namespace Orvane
