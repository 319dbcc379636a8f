/*
 * Finds the parts of a rig by name with a linear scan that stops at the first match. Bones, slots
 * and attachments come back as indexes, or -1. Skins and animations come back as pointers into the
 * rig's own vectors, or nullptr, so they last no longer than the SkeletonData itself.
 */
#include "engine/anim/SkeletonData.h"

namespace Engine {

namespace {
template <class T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == name) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

int SlotData::FindAttachment(std::string_view name) const {
  for (size_t i = 0; i < attachmentNames.size(); ++i) {
    if (attachmentNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

int SkeletonData::FindBone(std::string_view name) const { return IndexByName(bones_, name); }

int SkeletonData::FindSlot(std::string_view name) const { return IndexByName(slots_, name); }

const SkinData* SkeletonData::FindSkin(std::string_view name) const {
  const int i = IndexByName(skins_, name);
  return i < 0 ? nullptr : &skins_[static_cast<size_t>(i)];
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
  const int i = IndexByName(animations_, name);
  return i < 0 ? nullptr : &animations_[static_cast<size_t>(i)];
}

}  // namespace Engine
