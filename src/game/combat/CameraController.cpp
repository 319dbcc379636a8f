/*
 * Steers the match camera once per frame, after the other updates. LateUpdate settles whom to
 * follow, eases the zoom towards zoomGoal, eases the rig towards the target, clamps it to the map
 * and finally applies the shake. The eased position is kept apart from the transform, so the clamp
 * does not feed back into the following. SetTarget and DoShake only store what the next late step
 * uses.
 */
#include "game/combat/CameraController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"

namespace Orvane {

namespace {

// The clamp of the playing area: the lower bound when below it, otherwise the upper bound when above that. A
// view wider than the area makes lo exceed hi; the rig then sits at whichever bound it passed.
float ClampToArea(float value, float lo, float hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

}  // namespace

// The weak reference is what tells whether the combatant's object still exists, as the raw pointer
// cannot. A `target` set without it counts as gone and is cleared in the next late step.
void CameraController::SetTarget(PlayerController& combatant) {
  target = &combatant;
  targetObject_ = combatant.object().weak_from_this();
}

void CameraController::DoShake(float amount, float duration) {
  Engine::Application::CurrentLog().Debug("Doshake");
  // The negated comparisons also turn away NaN, and a positive duration keeps the division in
  // Shake valid. An accepted call replaces a shake still running; the two do not add up.
  if (!(amount > 0.0f) || !(duration > 0.0f)) return;
  shakeAmount_ = amount;
  shakeDuration_ = duration;
  shakeLeft_ = duration;
}

Engine::Vec2 CameraController::shakeOffset() const { return theCamera ? theCamera->renderOffset : Engine::Vec2(0.0f); }

void CameraController::Awake() {
  if (!theCamera) theCamera = object().GetComponent<Engine::Camera>();
  zPos_ = transform().position().z;
  // The rig glides from where the scene put it, not from the origin.
  curPos_ = transform().position();
}

float CameraController::zoomGoal() const {
  if (!gm || !gm->startingCountdownStarted) return noPlayerZoom;
  if (!target || targetObject_.expired()) return noPlayerZoom;
  if (!gm->gameStarted) return normalZoom;
  const Engine::Rigidbody2D* body = target->movementController ? target->movementController->rg : nullptr;
  const float speed = body ? glm::length(body->velocity()) : 0.0f;
  const float sight = target->curWeapon ? target->curWeapon->sightRange : 0.0f;
  // With the default settings, a speed of 5 and a sight of 5 give 7 + 0.5 + 2 = 9.5.
  return normalZoom + zoomChangeFactor * speed + kSightZoom * sight;
}

// Tests only whether the object still exists; LateUpdate looks at `isDead` itself.
PlayerController* CameraController::LiveTarget() {
  if (target && targetObject_.expired()) target = nullptr;
  return target;
}

void CameraController::LateUpdate() {
  if (!theCamera) return;
  const float dt = app().time().deltaTime;
  PlayerController* followed = LiveTarget();
  // The rig, the zoom and the shake all rest for this one frame. From the next one on, the camera
  // has no target and stays with the last position stored below.
  if (followed && followed->isDead) {
    target = nullptr;
    return;
  }
  if (followed) lastPlayerPos_ = followed->transform().position();
  const Engine::Vec3 p = followed ? followed->transform().position() : lastPlayerPos_;

  // The orthographic size is half the view's height, so size 7 shows 14 units. The max below
  // avoids dividing by zero when the screen has no height.
  camHeight_ = 2.0f * theCamera->orthographicSize;
  const Engine::Renderer& screen = app().renderer();
  camWidth_ = camHeight_ * static_cast<float>(screen.width()) / static_cast<float>(std::max(1, screen.height()));

  const bool countdownBegun = gm && gm->startingCountdownStarted;
  const float zoom = zoomGoal();
  // Closes a share of the gap each frame: from 12 towards 7, with a dt of 0.02 and a speed of 2,
  // the size drops by 4% of 5, to 11.8.
  theCamera->orthographicSize = Engine::Mathf::Lerp(theCamera->orthographicSize, zoom, dt * zoomSpeed);

  if (countdownBegun) {
    const Engine::Vec3 goal = p + Engine::Vec3(followOffset, 0.0f);
    // Continues from the unclamped `curPos_`, not from the transform, which the clamp below may
    // have moved. Reading the transform here would change how the rig glides near the edges.
    curPos_.x = Engine::Mathf::Lerp(curPos_.x, goal.x, dt * xFollowSpeed);
    curPos_.y = Engine::Mathf::Lerp(curPos_.y, goal.y, dt * yFollowSpeed);
    curPos_.z = zPos_;
    transform().SetPosition(curPos_);
  }

  if (const GameMap* map = gm ? gm->ChosenMap() : nullptr) {
    // `bounds` holds half extents, so this is how far the view's centre may stray from the area's
    // centre: 20 with a view 24 wide leaves 8 to each side. It turns negative when the view is
    // wider than the area.
    const float hx = map->bounds.x - camWidth_ / 2.0f;
    const float hy = map->bounds.y - camHeight_ / 2.0f;
    const Engine::Vec3 rig = transform().position();
    transform().SetPosition({ClampToArea(rig.x, map->boundOffset.x - hx, map->boundOffset.x + hx),
                             ClampToArea(rig.y, map->boundOffset.y - hy, map->boundOffset.y + hy), zPos_});
  }
  Shake(dt);
}

void CameraController::Shake(float dt) {
  if (shakeLeft_ <= 0.0f) {
    theCamera->renderOffset = Engine::Vec2(0.0f);
    return;
  }
  // Fades in a straight line: an amount of 0.5 over 2 seconds has a strength of 0.25 with 1 second
  // left. Each frame draws a new direction, while the distance follows the fade exactly.
  const float strength = shakeAmount_ * shakeLeft_ / shakeDuration_;
  const float angle = app().random().Range(0.0f, 2.0f * std::numbers::pi_v<float>);
  theCamera->renderOffset = Engine::Vec2(std::cos(angle), std::sin(angle)) * strength;
  // May fall below zero; the next call then sets the offset back to zero.
  shakeLeft_ -= dt;
}

// Fields are written straight into `camera` as they are read, so after a failure those read before
// the faulty one keep their new values.
bool CameraController::ReadSettings(const JsonData::Json& section, CameraController& camera, std::string& error) {
  using JsonData::ReadOptional;
  const std::string context = "camera";
  if (!section.is_object()) {
    error = "\"camera\" is not an object";
    return false;
  }
  if (section.contains("followOffset") && !JsonData::ReadVec2(section["followOffset"], camera.followOffset)) {
    error = "camera: \"followOffset\" must be two numbers";
    return false;
  }
  return ReadOptional(section, "xFollowSpeed", camera.xFollowSpeed, error, context) &&
         ReadOptional(section, "yFollowSpeed", camera.yFollowSpeed, error, context) &&
         ReadOptional(section, "normalZoom", camera.normalZoom, error, context) &&
         ReadOptional(section, "noPlayerZoom", camera.noPlayerZoom, error, context) &&
         ReadOptional(section, "zoomChangeFactor", camera.zoomChangeFactor, error, context) &&
         ReadOptional(section, "zoomSpeed", camera.zoomSpeed, error, context);
}

}  // namespace Orvane
