#pragma once
// Loaded animation data shared by path: many combatants wear one rig, so it is read once per process (through
// ContentCache) and shared by every scene and object that uses it.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/SkeletonData.h"

namespace Engine {

class AnimationLibrary {
 public:
  /// The rig in `file`, read now or shared with the users that hold it already. nullptr, with `error`, when it
  /// cannot be read.
  static std::shared_ptr<const SkeletonData> Skeleton(const std::filesystem::path& file, std::string& error);
  static std::shared_ptr<const AnimatorController> Controller(const std::filesystem::path& file, std::string& error);
};

}  // namespace Engine
