#pragma once
// Reads a SkeletonData from JSON, strictly: every refusal says which field and why.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/SkeletonData.h"

namespace Engine {

class SkeletonJson {
 public:
  /// `file` names the data in messages; image paths are taken relative to `folder`.
  static std::shared_ptr<const SkeletonData> Parse(const std::string& json, std::string& error,
                                                   const std::string& file = "",
                                                   const std::filesystem::path& folder = {});
  static std::shared_ptr<const SkeletonData> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace Engine
