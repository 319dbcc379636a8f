/*
 * Turns input into a rigidbody velocity and probes the ground. InputMovement stores the input,
 * Update turns it into `movement` using the ground state found by the previous Update, and
 * FixedUpdate turns `movement` into velocity on the controlling peer. Launch sets the vertical
 * speed directly, and launched_ keeps FixedUpdate from overwriting it while the body rises faster
 * than the input asks.
 */
#include "game/combat/MovementController.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/combat/CombatantLayout.h"
#include "game/session/NetworkView.h"
#include "game/session/Tags.h"

namespace Orvane {

bool MovementController::isMine() const {
  const NetworkView* view = object().GetComponent<NetworkView>();
  return !view || view->IsMine();
}

void MovementController::Awake() {
  RegisterMethod("JumpOff", &MovementController::JumpOff);
  if (!rg) rg = object().GetComponent<Engine::Rigidbody2D>();
  if (rg) {
    // Saved before SetControlled can overwrite them, since the body gets these values back when
    // this peer takes control.
    ownMass_ = rg->mass();
    ownGravityScale_ = rg->gravityScale();
  }
}

// A peer that takes control (a new master for a bot or an orphan) gives the body back its own weight.
void MovementController::SetControlled(bool controlled) {
  // controlled_ starts true, matching the template's body, so the first call changes nothing on
  // the controlling peer and makes a copy heavy and weightless.
  if (!rg || controlled == controlled_) return;
  controlled_ = controlled;
  rg->SetMass(controlled ? ownMass_ : kCopyMass);
  rg->SetGravityScale(controlled ? ownGravityScale_ : 0.0f);
  launched_ = false;
}

void MovementController::Update() {
  const bool mine = isMine();
  SetControlled(mine);
  if (mine) {
    if (isGrounded) {
      movement = {inputX_, inputY_};
    } else {
      // In the air, released input leaves the horizontal movement to decay by 1 per second: 0.8
      // becomes 0.3 after half a second.
      const float mx = inputX_ != 0.0f ? inputX_ : movement.x;
      if (inputY_ != 0.0f) movement.y = inputY_;
      movement.x = Engine::Mathf::MoveTowards(mx, 0.0f, app().time().deltaTime);
    }
  }

  allowJump = true;
  isGrounded = false;
  const Engine::Vec3 position = transform().position();
  const Engine::Vec2 centre = Engine::Vec2(position.x, position.y) + groundCheckerOffset;
  // Comparing roots keeps the combatant's own colliders, those of its children included, from
  // counting as ground.
  const Engine::Transform& self = transform().root();
  for (Engine::Collider2D* collider : scene().physics().OverlapCircleAll(centre, groundCheckerRadius)) {
    if (collider->object().CompareTag(Tags::kJumpPad)) allowJump = false;
    if (&collider->transform().root() != &self) isGrounded = true;
  }
}

void MovementController::FixedUpdate() {
  if (!rg || !isMine()) return;
  Engine::Vec2 velocity(moveSpeed / 10.0f * movement.x, moveSpeed / 5.0f * movement.y);
  if (launched_) {
    const float rising = rg->velocity().y;
    // After a jump at 12 without vertical input, 12 is above 0, so the body's own speed is kept
    // until gravity has used it up; then the flag clears and the input rules again.
    if (rising > velocity.y) {
      velocity.y = rising;
    } else {
      launched_ = false;
    }
  }
  rg->SetVelocity(velocity);
}

void MovementController::InputMovement(float x, float y) {
  inputX_ = x;
  inputY_ = y;
  const Engine::Transform& root = transform();
  // Needs full deflection: a partial stick value such as 0.4 with y at 0 matches neither branch
  // and leaves the run animation, the dust and the facing as they were.
  if ((x == -1.0f || x == 1.0f) && y == 0.0f) {
    CombatantLayout::SetLookBool(root, "Run", true);
    CombatantLayout::SetChildActive(root, CombatantLayout::kRunDust, true);
  } else if (x == 0.0f || y != 0.0f) {
    CombatantLayout::SetLookBool(root, "Run", false);
    CombatantLayout::SetChildActive(root, CombatantLayout::kRunDust, false);
    if (x != 0.0f) CombatantLayout::SetLookBool(root, "Jump", true);
  }
  const float facing = x == 1.0f ? 1.0f : x == -1.0f ? -1.0f : transform().localScale().x;
  transform().SetLocalScale({facing, 1.0f, 1.0f});
}

void MovementController::Jump() {
  CombatantLayout::SetLookBool(transform(), "Jump", true);
  Launch(jumpForce);
  // Blocks a second start until Update has probed the ground again.
  allowJump = false;
  Invoke("JumpOff", 1.0f);
}

void MovementController::JumpOff() { CombatantLayout::SetLookBool(transform(), "Jump", false); }

void MovementController::Launch(float verticalSpeed) {
  if (!rg) return;
  rg->SetVelocity({rg->velocity().x, verticalSpeed});
  launched_ = true;
}

}  // namespace Orvane
