#include "engine/anim/AnimationLibrary.h"

#include <map>
#include <mutex>

#include "engine/anim/SkeletonJson.h"

namespace Engine {

namespace {

template <class T, class Load>
std::shared_ptr<const T> Shared(const std::filesystem::path& file, std::string& error, Load load) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<const T>> loaded;
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
  const std::string key = (ec ? file : canonical).string();
  {
    const std::lock_guard lock(mutex);
    if (auto existing = loaded[key].lock()) return existing;
  }
  // Read outside the lock: a controller loads its skeleton through here too.
  std::shared_ptr<const T> fresh = load(file, error);
  if (!fresh) return nullptr;
  const std::lock_guard lock(mutex);
  if (auto existing = loaded[key].lock()) return existing;
  loaded[key] = fresh;
  return fresh;
}

}  // namespace

std::shared_ptr<const SkeletonData> AnimationLibrary::Skeleton(const std::filesystem::path& file,
                                                               std::string& error) {
  return Shared<SkeletonData>(file, error, &SkeletonJson::Load);
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(const std::filesystem::path& file,
                                                                       std::string& error) {
  return Shared<AnimatorController>(file, error, &AnimatorController::Load);
}

}  // namespace Engine
