#pragma once
// The animation state machine of one object: named bool, int, float and trigger parameters drive, layer by
// layer, the state that plays. Setting a parameter the controller lacks (or with the wrong type) is ignored with
// one warning per name. Steps in LateUpdate, after the frame's Update and delayed calls have set parameters.
// With a SkeletonAnimation on the same object, layer i plays its state's animation on track i and the Animator
// advances the skeleton in step with its own clocks; its drivers turn bones by parameters.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace Engine {

class Skeleton;
class SkeletonAnimation;

class Animator : public Component {
 public:
  /// Read at Awake unless SetController was called before; a file that fails to load is logged as an error.
  std::filesystem::path controllerFile;
  /// Playback speed of every layer; negative or not finite counts as 0.
  float speed = 1.0f;

  /// Uses `controller` from now on: parameters take their defaults and every layer enters its default state.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return controller_.get(); }

  void SetBool(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// The parameter's value; false or 0 for one the controller lacks.
  bool GetBool(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  /// Whether the trigger is set and waiting for a transition to consume it.
  bool IsTriggerSet(std::string_view name) const;

  /// Switches at once (no cross-fade) to the named state of `layer`, or of the first layer that has it when
  /// `layer` is -1, at `normalizedTime` of its length. An unknown state is ignored with one warning.
  void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
  /// The same with a cross-fade of `duration` seconds.
  void CrossFade(std::string_view state, float duration, int layer = -1);

  int layerCount() const { return static_cast<int>(layers_.size()); }
  /// Name of the layer's current state; empty without a controller or for a layer it lacks.
  const std::string& currentStateName(int layer = 0) const;
  bool IsInState(std::string_view state, int layer = 0) const { return currentStateName(layer) == state; }
  /// Passes through the current state so far (1.5: halfway through its second pass).
  float normalizedTime(int layer = 0) const;
  /// True while the layer cross-fades into its current state.
  bool isInTransition(int layer = 0) const;

  /// Advances every layer by `deltaTime` seconds (times `speed`) and takes at most one due transition per layer.
  void Step(float deltaTime);

  /// The skeleton this animator drives, or nullptr.
  SkeletonAnimation* skeletonAnimation() const { return skeleton_; }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  struct LayerRuntime {
    int state = 0;
    float time = 0.0f;          ///< seconds into the state, state speed applied
    float fadeElapsed = 0.0f;   ///< seconds into the cross-fade towards `state`
    float fadeDuration = 0.0f;  ///< 0: not fading
  };

  int ParameterFor(std::string_view name, AnimatorParameterType type) const;
  void WarnOnce(std::string_view name, const std::string& message) const;
  bool Holds(const AnimatorCondition& condition) const;
  bool Due(const AnimatorTransition& transition, const LayerRuntime& layer, float stateLength) const;
  void Enter(int layer, int state, float normalizedTime, float fadeDuration);
  void Switch(std::string_view state, int layer, float normalizedTime, float fadeDuration);
  /// Takes the SkeletonAnimation on the object (giving it the controller's skeleton when it has none).
  void BindSkeleton();
  void PlayOnSkeleton(int layer, float fadeDuration);
  void ApplyDrivers(Skeleton& skeleton) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<double> values_;  ///< one per parameter (exact for every int); bools and triggers 0 or 1
  std::vector<LayerRuntime> layers_;
  SkeletonAnimation* skeleton_ = nullptr;
  mutable std::vector<std::string> warned_;
};

}  // namespace Engine
