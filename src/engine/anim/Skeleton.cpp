/*
 * Keeps one skeleton's pose as a flat array of floats and derives bone transforms and slot colours
 * from it. A frame resets the pose, lets animations and other code write into it, then calls
 * UpdateWorldTransform; until that call the world transforms still show the previous pose.
 */
#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)),
      skin_(&data_->defaultSkin()),
      own_(skin_->setupAttachment),
      shown_(own_),
      pose_(data_->setupPose()),
      world_(data_->bones().size()) {
  UpdateWorldTransform();
}

bool Skeleton::SetSkin(std::string_view name) {
  const SkinData* skin = data_->FindSkin(name);
  if (!skin) return false;
  skin_ = skin;
  // Replaces choices made through SetAttachment and by animations, but leaves the pose alone.
  own_ = skin->setupAttachment;
  shown_ = own_;
  return true;
}

bool Skeleton::SetAttachment(std::string_view slot, std::string_view attachment) {
  const int s = data_->FindSlot(slot);
  if (s < 0) return false;
  // Stays -1 for an empty name, which hides the slot.
  int index = -1;
  if (!attachment.empty()) {
    index = data_->slots()[static_cast<size_t>(s)].FindAttachment(attachment);
    if (index < 0) return false;
  }
  own_[static_cast<size_t>(s)] = shown_[static_cast<size_t>(s)] = index;
  return true;
}

const SkinAttachment* Skeleton::attachment(int slot) const {
  const int name = shown_[static_cast<size_t>(slot)];
  if (name < 0) return nullptr;
  const SkinAttachment& a = skin_->attachments[static_cast<size_t>(slot)][static_cast<size_t>(name)];
  // A skin may have nothing for a name the slot knows; the slot then draws nothing.
  return a.data ? &a : nullptr;
}

void Skeleton::SetToSetupPose() {
  std::copy(data_->setupPose().begin(), data_->setupPose().end(), pose_.begin());
  std::copy(own_.begin(), own_.end(), shown_.begin());
}

void Skeleton::UpdateWorldTransform() {
  const auto& bones = data_->bones();
  for (size_t i = 0; i < bones.size(); ++i) {
    const float* p = &pose_[i * SkeletonData::kBoneFloats];
    // Per bone the pose holds rotation in degrees, x, y, then the two scales.
    const float radians = p[0] * Mathf::Deg2Rad;
    const float cos = std::cos(radians);
    const float sin = std::sin(radians);
    const float la = cos * p[3];
    const float lb = -sin * p[4];
    const float lc = sin * p[3];
    const float ld = cos * p[4];
    BoneWorld& w = world_[i];
    if (bones[i].parent < 0) {
      w = {la, lb, lc, ld, p[1], p[2]};
      continue;
    }
    // Already computed in this pass, which requires each parent to stand before its children in
    // the bone list.
    const BoneWorld& parent = world_[static_cast<size_t>(bones[i].parent)];
    w.a = parent.a * la + parent.b * lc;
    w.b = parent.a * lb + parent.b * ld;
    w.c = parent.c * la + parent.d * lc;
    w.d = parent.c * lb + parent.d * ld;
    w.x = parent.a * p[1] + parent.b * p[2] + parent.x;
    w.y = parent.c * p[1] + parent.d * p[2] + parent.y;
  }
}

float Skeleton::WorldRotation(int bone) const {
  const BoneWorld& w = world(bone);
  // (a, c) is where the x axis points, so a quarter turn, (0, 1), gives 90.
  return std::atan2(w.c, w.a) * Mathf::Rad2Deg;
}

Color Skeleton::DrawColor(int slot, Color attachmentColor) const {
  const float* s = &pose_[static_cast<size_t>(data_->SlotProperty(slot))];
  const float* tint = &pose_[static_cast<size_t>(data_->tintProperty())];
  const float* flash = &pose_[static_cast<size_t>(data_->flashProperty())];
  const float cover = data_->slots()[static_cast<size_t>(slot)].flash ? std::clamp(flash[3], 0.0f, 1.0f) : 0.0f;
  float out[4];
  const uint8_t in[4] = {attachmentColor.r, attachmentColor.g, attachmentColor.b, attachmentColor.a};
  for (int i = 0; i < 4; ++i) {
    const float lit = in[i] / 255.0f * std::clamp(s[i], 0.0f, 1.0f) * std::clamp(tint[i], 0.0f, 1.0f);
    // The flash blends colour but not alpha: lit 0.2, flash 1 and cover 0.5 give 0.6.
    out[i] = i < 3 ? lit + (std::clamp(flash[i], 0.0f, 1.0f) - lit) * cover : lit;
  }
  return Color::FromFloats(out[0], out[1], out[2], out[3]);
}

}  // namespace Engine
