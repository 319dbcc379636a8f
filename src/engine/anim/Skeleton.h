#pragma once
// One posed instance of a SkeletonData: the current pose (local bone values, slot and skeleton colours), which
// attachment each slot shows, the skin, and the bones' world transforms in the skeleton's own space.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace Engine {

/// A bone's placement in skeleton space: the 2x2 matrix (a b; c d) then the origin (x, y).
struct BoneWorld {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
  float x = 0.0f, y = 0.0f;
  Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + x, c * p.x + d * p.y + y}; }
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

  /// Uses the named skin, and the attachments it shows in every slot. False (nothing changes) when unknown.
  bool SetSkin(std::string_view name);
  const SkinData& skin() const { return *skin_; }
  /// Which attachment the slot shows when no animation says otherwise; an empty name shows nothing. False when
  /// the slot or the name is unknown.
  bool SetAttachment(std::string_view slot, std::string_view attachment);
  /// Name index the slot shows this frame, -1 for none.
  int shownAttachment(int slot) const { return shown_[static_cast<size_t>(slot)]; }
  /// What the slot draws this frame under the skin, or nullptr.
  const SkinAttachment* attachment(int slot) const;

  /// Back to the set-up pose and each slot's own attachment; animations then pose it afresh.
  void SetToSetupPose();
  /// Shows an attachment for this frame (animations call it); -1 hides the slot.
  void ShowAttachment(int slot, int nameIndex) { shown_[static_cast<size_t>(slot)] = nameIndex; }

  std::vector<float>& pose() { return pose_; }
  const std::vector<float>& pose() const { return pose_; }
  /// Local rotation of a bone in degrees (pose value).
  float& boneRotation(int bone) { return pose_[static_cast<size_t>(SkeletonData::BoneProperty(bone))]; }

  /// Computes every bone's world transform from the pose, parents first.
  void UpdateWorldTransform();
  const BoneWorld& world(int bone) const { return world_[static_cast<size_t>(bone)]; }
  /// World direction of the bone's x axis, degrees.
  float WorldRotation(int bone) const;

  /// The colour a slot's attachment is drawn with: attachment x slot x skeleton tint, then the flash over it.
  Color DrawColor(int slot, Color attachmentColor) const;

 private:
  std::shared_ptr<const SkeletonData> data_;
  const SkinData* skin_ = nullptr;
  std::vector<int> own_;    ///< per slot: attachment shown when not animated
  std::vector<int> shown_;  ///< per slot: attachment shown this frame
  std::vector<float> pose_;
  std::vector<BoneWorld> world_;
};

}  // namespace Engine
