#pragma once
// A skeleton and what plays on it, on one object. Each frame (LateUpdate, unless an Animator on the object
// drives it): time passes on the tracks, the skeleton is posed from its set-up pose, pose listeners adjust it
// (aim), world transforms are computed, then the frame's notices reach the listeners.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"

namespace Engine {

class SkeletonAnimation : public Component {
 public:
  using PoseListener = std::function<void(Skeleton&)>;

  /// Read at Awake (through the AnimationLibrary) unless SetSkeleton was called; empty: an Animator on the
  /// object gives the skeleton its controller names.
  std::filesystem::path skeletonFile;
  /// Skin applied when the skeleton is set; empty keeps the default skin.
  std::string skin;
  /// Scales time when no Animator drives the animation.
  float timeScale = 1.0f;

  /// Uses this rig from now on: fresh tracks, the `skin`, the set-up pose.
  void SetSkeleton(std::shared_ptr<const SkeletonData> data);
  /// Makes sure there is a skeleton: the one it has, else its `skeletonFile`'s, else `fallback`. False when
  /// none of them gives one (a file that fails is logged).
  bool EnsureSkeleton(const std::shared_ptr<const SkeletonData>& fallback);
  bool hasSkeleton() const { return skeleton_.has_value(); }
  /// These need hasSkeleton().
  Skeleton& skeleton() { return *skeleton_; }
  const Skeleton& skeleton() const { return *skeleton_; }
  AnimationState& state() { return *state_; }
  const AnimationState& state() const { return *state_; }

  /// Changes the skin; an unknown one is ignored with one warning.
  void SetSkin(std::string_view name);

  /// Notices of whatever skeleton this component shows, kept across SetSkeleton.
  int AddListener(AnimationState::Listener listener);
  void RemoveListener(int id);

  /// Called after the animations posed the skeleton and before world transforms, every frame.
  int AddPoseListener(PoseListener listener);
  void RemovePoseListener(int id);

  /// Time passes on every track.
  void AdvanceTime(float deltaTime);
  /// Poses the skeleton from what the tracks play now and hands on the notices collected since the last pose.
  void Pose();
  void Step(float deltaTime) {
    AdvanceTime(deltaTime);
    Pose();
  }

  /// A point in a bone's space, in world space through the object's transform.
  Vec2 BoneToWorld(int bone, Vec2 local = Vec2(0.0f)) const;

  /// Set by an Animator on the object: it advances the animation itself, in step with its states.
  void SetDriven(bool driven) { driven_ = driven; }

  void Awake() override;
  void LateUpdate() override;

 private:
  void WarnOnce(const std::string& key, const std::string& message);

  std::optional<Skeleton> skeleton_;
  std::optional<AnimationState> state_;
  std::vector<std::pair<int, PoseListener>> poseListeners_;
  std::deque<std::pair<int, AnimationState::Listener>> listeners_;  ///< adding during a notice moves nothing
  int nextListener_ = 1;
  bool driven_ = false;
  std::vector<std::string> warned_;
};

}  // namespace Engine
