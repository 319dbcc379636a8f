/*
 * Fetches skeletons and animator controllers by path: each lookup hands ContentCache the file, the
 * caller's error string and the loader for its type, so parsing stays with the loaders and sharing
 * with the cache.
 */
#include "engine/anim/AnimationLibrary.h"

#include "engine/anim/SkeletonJson.h"
#include "engine/core/ContentCache.h"

namespace Engine {

std::shared_ptr<const SkeletonData> AnimationLibrary::Skeleton(const std::filesystem::path& file,
                                                               std::string& error) {
  return ContentCache::Get<SkeletonData>(file, error, &SkeletonJson::Load);
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(const std::filesystem::path& file,
                                                                       std::string& error) {
  return ContentCache::Get<AnimatorController>(file, error, &AnimatorController::Load);
}

}  // namespace Engine
