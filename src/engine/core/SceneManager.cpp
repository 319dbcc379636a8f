#include "engine/core/SceneManager.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {

// Starts with a scene of index -1, which matches no entry, so active() has an object to return
// before the first load.
SceneManager::SceneManager(Application& app) : app_(app), active_(std::make_unique<Scene>(app, "", -1)) {}

// Defaulted here because unique_ptr needs the complete Scene type, which the header only
// forward-declares.
SceneManager::~SceneManager() = default;

void SceneManager::Register(const std::string& name, Builder builder) {
  const int index = IndexOf(name);
  if (index >= 0) {
    // Replacing only the builder keeps the build index stable.
    scenes_[static_cast<size_t>(index)].builder = std::move(builder);
  } else {
    scenes_.push_back({name, std::move(builder)});
  }
}

int SceneManager::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool SceneManager::LoadScene(const std::string& name) {
  const int index = IndexOf(name);
  if (index < 0) {
    Application::CurrentLog().Error("Scene '", name,
                                    "' couldn't be loaded because it has not been added to the build settings.");
    return false;
  }
  pendingIndex_ = index;
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Application::CurrentLog().Error("Scene with build index ", buildIndex, " couldn't be loaded: there are ",
                                    sceneCount(), " scenes.");
    return false;
  }
  pendingIndex_ = buildIndex;
  return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  const int index = IndexOf(name);
  if (index < 0) {
    Application::CurrentLog().Error("Scene '", name,
                                    "' couldn't be loaded because it has not been added to the build settings.");
    return nullptr;
  }
  pendingAsync_ = std::make_shared<AsyncOperation>();
  pendingAsyncIndex_ = index;
  return pendingAsync_;
}

bool SceneManager::LoadSceneImmediately(const std::string& name) {
  const int index = IndexOf(name);
  if (index < 0) {
    Application::CurrentLog().Error("Scene '", name,
                                    "' couldn't be loaded because it has not been added to the build settings.");
    return false;
  }
  Switch(index);
  return true;
}

void SceneManager::ApplyPendingLoad() {
  if (pendingIndex_ >= 0) {
    const int index = pendingIndex_;
    // Cleared before Switch, so a LoadScene call made while switching is kept for the next call
    // instead of being wiped.
    pendingIndex_ = -1;
    Switch(index);
    return;
  }
  if (!pendingAsync_) return;
  // Reading takes one frame; activation happens at the end of a later frame once it is allowed.
  AsyncOperation& op = *pendingAsync_;
  // The first call sets 0.9 and returns, so activation comes on the second call at the earliest.
  if (op.framesRead_++ == 0) {
    op.progress_ = 0.9f;
    return;
  }
  if (!op.allowSceneActivation) return;
  auto finished = std::move(pendingAsync_);
  Switch(pendingAsyncIndex_);
  finished->progress_ = 1.0f;
  finished->done_ = true;
}

void SceneManager::Switch(int buildIndex) {
  const Entry& entry = scenes_[static_cast<size_t>(buildIndex)];
  active_->Unload();
  active_.reset();
  active_ = std::make_unique<Scene>(app_, entry.name, buildIndex);
  // Holds back component set-up until the builder has finished and this scope ends.
  Scene::ConstructionScope scope(*active_);
  entry.builder(*active_);
}

}  // namespace Engine
