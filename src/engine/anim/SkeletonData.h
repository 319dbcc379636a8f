#pragma once
// A 2D rig as loaded from data: bones in a hierarchy, slots (what is drawn, in order, on which bone), skins (which
// attachment a slot shows and in which colours), events and animations. Immutable and shared by every Skeleton
// made from it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/math/Mathf.h"
#include "engine/render/Color.h"

namespace Engine {

struct BoneData {
  std::string name;
  int parent = -1;  ///< always an earlier bone, so bones can be posed in order
  float x = 0.0f;
  float y = 0.0f;
  float rotation = 0.0f;  ///< degrees, counter-clockwise
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

/// One flat shape of an attachment, in its bone's space: an outline (convex when filled) or an open line.
/// Circles, ellipses, rectangles and capsules become outlines when loaded.
struct AttachmentPart {
  enum class Kind { Outline, Line };
  Kind kind = Kind::Outline;
  std::vector<Vec2> points;
  bool filled = true;
  float lineWidth = 0.04f;  ///< world units, for lines and unfilled outlines
};

/// What one attachment draws: shapes in order, or an image.
struct AttachmentData {
  std::string name;
  std::vector<AttachmentPart> parts;  ///< empty for an image
  std::string image;                  ///< file; empty for shapes
  Vec2 center{0.0f};                  ///< image centre
  Vec2 size{1.0f};                    ///< image size, world units
  float rotation = 0.0f;              ///< image rotation, degrees
  bool isImage() const { return !image.empty(); }
};

/// An attachment as a skin shows it: its geometry and its colours under the skin's palette.
struct SkinAttachment {
  const AttachmentData* data = nullptr;  ///< nullptr: the skin has nothing under that name for the slot
  std::vector<Color> colors;             ///< one per part (one for an image)
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color = Color::White();
  bool flash = true;  ///< whether the skeleton's flash covers it (not a shadow, say); its tint always applies
  /// Every attachment name the slot knows (from any skin); attachments are addressed by index into this list.
  std::vector<std::string> attachmentNames;
  int FindAttachment(std::string_view name) const;
};

struct SkinData {
  std::string name;
  /// [slot][attachment name index].
  std::vector<std::vector<SkinAttachment>> attachments;
  /// [slot]: the attachment name index the slot shows when nothing animates it; -1 shows nothing.
  std::vector<int> setupAttachment;
};

struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
};

class SkeletonData {
 public:
  // Layout of a pose: five floats per bone (rotation, x, y, scale x, scale y), four per slot (colour), then the
  // whole skeleton's tint (four) and flash (four: a colour and how much of it covers the drawing).
  static constexpr int kBoneFloats = 5;
  static constexpr int kSlotFloats = 4;

  const std::vector<BoneData>& bones() const { return bones_; }
  const std::vector<SlotData>& slots() const { return slots_; }
  const std::vector<SkinData>& skins() const { return skins_; }
  const std::vector<EventData>& events() const { return events_; }
  const std::vector<Animation>& animations() const { return animations_; }

  int FindBone(std::string_view name) const;
  int FindSlot(std::string_view name) const;
  /// nullptr when there is none by that name.
  const SkinData* FindSkin(std::string_view name) const;
  const Animation* FindAnimation(std::string_view name) const;
  const SkinData& defaultSkin() const { return skins_.front(); }

  int poseSize() const { return tintProperty() + 8; }
  static int BoneProperty(int bone) { return bone * kBoneFloats; }
  int SlotProperty(int slot) const { return static_cast<int>(bones_.size()) * kBoneFloats + slot * kSlotFloats; }
  int tintProperty() const { return SlotProperty(static_cast<int>(slots_.size())); }
  int flashProperty() const { return tintProperty() + 4; }
  /// The pose every frame starts from: the bones' set-up values, the slots' colours, a white tint, no flash.
  const std::vector<float>& setupPose() const { return setupPose_; }
  /// Whether a pose index holds an angle (blended the short way round).
  bool IsAngle(int property) const {
    return property < static_cast<int>(bones_.size()) * kBoneFloats && property % kBoneFloats == 0;
  }

 private:
  friend class SkeletonReader;

  std::vector<BoneData> bones_;
  std::vector<SlotData> slots_;
  std::vector<std::unique_ptr<AttachmentData>> attachments_;  ///< of every skin; skins point into it
  std::vector<SkinData> skins_;                 ///< "default" first
  std::vector<EventData> events_;
  std::vector<Animation> animations_;
  std::vector<float> setupPose_;
};

}  // namespace Engine
