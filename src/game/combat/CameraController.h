#pragma once
// The match camera rig: an orthographic camera that follows the local combatant with separate smoothing on x
// and y, zooms out with its speed and its weapon's sight, keeps the view inside the shown map's playing area,
// and falls back to a wider view without a live combatant. A shake moves only what is drawn (the camera's
// render offset), so the clamp and the aim through the camera stay as they are.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "game/session/JsonData.h"

namespace Engine {
class Camera;
class Object;
}  // namespace Engine

namespace Orvane {

class GameManager;
class PlayerController;

class CameraController : public Engine::Component {
 public:
  // --- Settings (the match file's "camera" section) -------------------------------------------------------
  /// Share of the remaining gap closed per second, on x and on y.
  float xFollowSpeed = 7.0f;
  float yFollowSpeed = 7.0f;
  /// Offset of the followed point from the target's position.
  Engine::Vec2 followOffset{0.0f};
  /// Orthographic size while following a live target during the match, before the speed and weapon terms.
  float normalZoom = 7.0f;
  /// Orthographic size without a target and before the start countdown.
  float noPlayerZoom = 12.0f;
  /// Size added per world unit per second of the target's speed.
  float zoomChangeFactor = 0.1f;
  /// Share of the remaining size gap closed per second.
  float zoomSpeed = 2.0f;
  Engine::Camera* theCamera = nullptr;

  // --- References ------------------------------------------------------------------------------------------
  /// The followed combatant (the local player's); cleared in the first late step that finds it dead or gone.
  PlayerController* target = nullptr;
  /// Given by the match manager at its start.
  GameManager* gm = nullptr;

  /// How far the view zooms out per unit of the target's weapon's sight.
  static constexpr float kSightZoom = 0.4f;

  /// Follows `combatant` from the next late step on.
  void SetTarget(PlayerController& combatant);
  /// Shakes the drawn view by up to `amount` world units, fading out over `duration` seconds.
  void DoShake(float amount, float duration);
  /// The orthographic size the view approaches: noPlayerZoom before the start countdown and without a target;
  /// normalZoom with one, plus, once the match has started, zoomChangeFactor per unit of its speed and
  /// kSightZoom per unit of its weapon's sight.
  float zoomGoal() const;
  /// The drawn view's offset this frame (zero when not shaking).
  Engine::Vec2 shakeOffset() const;

  void Awake() override;
  /// Follow, zoom and clamp, after every per-frame step of the frame.
  void LateUpdate() override;

  /// Applies a "camera" section of the match file; false with `error` naming the field.
  static bool ReadSettings(const JsonData::Json& section, CameraController& camera, std::string& error);

 private:
  /// The target while it lives; clears it when it is dead or its object is gone.
  PlayerController* LiveTarget();
  void Shake(float dt);

  float zPos_ = 0.0f;
  Engine::Vec3 curPos_{0.0f};
  float camWidth_ = 0.0f;
  float camHeight_ = 0.0f;
  Engine::Vec3 lastPlayerPos_{0.0f};
  std::weak_ptr<Engine::Object> targetObject_;
  float shakeAmount_ = 0.0f;
  float shakeDuration_ = 0.0f;
  float shakeLeft_ = 0.0f;
};

}  // namespace Orvane
