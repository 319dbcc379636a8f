#pragma once
// The data of an animation state machine: named parameters and, per layer, states joined by transitions that
// wait for conditions on the parameters and/or an exit time. Read from JSON; immutable once loaded, shared by
// every Animator that uses it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SkeletonData;

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

std::string_view AnimatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0.0f;  ///< bools and triggers: 0 or 1; ints: a whole number
};

struct AnimatorCondition {
  enum class Mode { If, IfNot, Greater, Less, Equals, NotEquals };
  int parameter = -1;  ///< index into the controller's parameters
  Mode mode = Mode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  ///< a state index, or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;  ///< all must hold
  std::optional<float> exitTime;  ///< normalised time of the source state the transition waits for
  float duration = 0.0f;          ///< cross-fade, seconds of animator time
  /// Any-state transitions only: whether one may restart the state the layer is already in.
  bool canTransitionToSelf = false;
};

struct AnimatorState {
  std::string name;
  std::string animation;  ///< the skeleton animation it plays; empty: the layer's track plays nothing
  bool loop = true;
  float speed = 1.0f;
  float length = 1.0f;  ///< seconds of one pass: the animation's duration, else the state's "length"
};

/// Turns a bone by a parameter after the animations have posed the skeleton (an aim angle, for instance):
/// the parameter clamped to [min, max], times `factor` degrees, times how much the layer plays an animation.
struct AnimatorDriver {
  int parameter = 0;
  int bone = 0;
  float factor = 1.0f;
  float min = -180.0f;
  float max = 180.0f;
  int layer = -1;  ///< -1: always at full strength
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  int defaultState = 0;
  /// Any-state transitions first, then each state's own, each group in the order written.
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  /// Reads a controller; `file` names it in error messages. Nothing, with `error` saying where and why, when the
  /// text is not a well-formed controller.
  static std::shared_ptr<const AnimatorController> Parse(const std::string& json, std::string& error,
                                                         const std::string& file = "",
                                                         const std::filesystem::path& folder = {});
  /// A "skeleton" it names is read from the controller file's folder, through the AnimationLibrary.
  static std::shared_ptr<const AnimatorController> Load(const std::filesystem::path& file, std::string& error);

  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }
  const std::vector<AnimatorDriver>& drivers() const { return drivers_; }
  /// The rig whose animations the states name; nullptr when the controller names none.
  const std::shared_ptr<const SkeletonData>& skeleton() const { return skeleton_; }
  /// Index of the named parameter, or -1.
  int FindParameter(std::string_view name) const;
  /// Index of the named state in the layer, or -1.
  int FindState(int layer, std::string_view name) const;

 private:
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
  std::vector<AnimatorDriver> drivers_;
  std::shared_ptr<const SkeletonData> skeleton_;
};

}  // namespace Engine
