/*
 * Holds one rig instance (`skeleton_`) and the tracks that play on it (`state_`). Both are filled
 * only in SetSkeleton, so a check of one stands for the other. Awake picks the rig, then
 * LateUpdate, or a caller of Step, moves time on and poses. Listeners live in the component and
 * not in the state, so they survive a change of rig.
 */
#include "engine/anim/SkeletonAnimation.h"

#include <algorithm>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace Engine {

void SkeletonAnimation::Awake() {
  const Animator* animator = object().GetComponent<Animator>();
  const AnimatorController* controller = animator ? animator->controller() : nullptr;
  EnsureSkeleton(controller ? controller->skeleton() : nullptr);
}

bool SkeletonAnimation::EnsureSkeleton(const std::shared_ptr<const SkeletonData>& fallback) {
  if (skeleton_) return true;
  if (!skeletonFile.empty()) {
    std::string error;
    auto data = AnimationLibrary::Skeleton(skeletonFile, error);
    // A file that fails ends the search: `fallback` is used only when no file is named.
    if (!data) {
      app().log().Error("skeleton on \"", object().name(), "\": ", error);
      return false;
    }
    SetSkeleton(std::move(data));
  } else if (fallback) {
    SetSkeleton(fallback);
  }
  return skeleton_.has_value();
}

void SkeletonAnimation::SetSkeleton(std::shared_ptr<const SkeletonData> data) {
  if (!data) return;
  state_.emplace(data);
  // The fresh state gets one listener that forwards to `listeners_`. The loop goes by index and
  // reads the size again each turn, because a listener may add another during a notice.
  // RemoveListener only empties an entry, so the indexes hold.
  state_->AddListener([this](const AnimationNotice& notice) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
      if (listeners_[i].second) listeners_[i].second(notice);
    }
  });
  skeleton_.emplace(std::move(data));
  if (!skin.empty()) SetSkin(skin);
}

int SkeletonAnimation::AddListener(AnimationState::Listener listener) {
  const int id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void SkeletonAnimation::RemoveListener(int id) {
  for (auto& [listenerId, listener] : listeners_) {
    if (listenerId == id) listener = nullptr;
  }
}

void SkeletonAnimation::WarnOnce(const std::string& key, const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  app().log().Warning("skeleton on \"", object().name(), "\": ", message, "; ignored");
}

void SkeletonAnimation::SetSkin(std::string_view name) {
  skin = std::string(name);
  if (skeleton_ && !skeleton_->SetSkin(name)) WarnOnce("skin " + skin, "no skin \"" + skin + "\"");
}

int SkeletonAnimation::AddPoseListener(PoseListener listener) {
  const int id = nextListener_++;
  poseListeners_.emplace_back(id, std::move(listener));
  return id;
}

void SkeletonAnimation::RemovePoseListener(int id) {
  std::erase_if(poseListeners_, [id](const auto& entry) { return entry.first == id; });
}

void SkeletonAnimation::AdvanceTime(float deltaTime) {
  if (state_) state_->Update(deltaTime);
}

void SkeletonAnimation::Pose() {
  if (!skeleton_) return;
  // Without this reset, a property that no track animates now would keep its value from the
  // previous pose.
  skeleton_->SetToSetupPose();
  state_->Apply(*skeleton_);
  for (const auto& [id, listener] : poseListeners_) listener(*skeleton_);
  skeleton_->UpdateWorldTransform();
  state_->DispatchNotices();
}

void SkeletonAnimation::LateUpdate() {
  if (driven_ || !state_) return;
  // `timeScale` is a public field that may change at any moment, so it is copied before each step.
  state_->timeScale = timeScale;
  Step(app().time().deltaTime);
}

Vec2 SkeletonAnimation::BoneToWorld(int bone, Vec2 local) const {
  const Vec2 inSkeleton = skeleton_->world(bone).Apply(local);
  return Vec2(transform().TransformPoint(Vec3(inSkeleton, 0.0f)));
}

}  // namespace Engine
