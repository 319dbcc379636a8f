#pragma once
// The scenes of an application by name and in build order, and the switch from one to the next.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Application;
class Scene;

/// Progress of an asynchronous load: 0 to 0.9 while reading, 1 when the new scene is active.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// While false, the load stops at 0.9 and the current scene stays.
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float progress_ = 0.0f;
  bool done_ = false;
  int framesRead_ = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Application& app);
  ~SceneManager();

  /// Adds a scene to the build order (or replaces the builder of one already there).
  void Register(const std::string& name, Builder builder);
  bool Has(const std::string& name) const { return IndexOf(name) >= 0; }
  /// Build index of the scene, or -1.
  int IndexOf(const std::string& name) const;
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  const std::string& NameAt(int buildIndex) const { return scenes_.at(static_cast<size_t>(buildIndex)).name; }

  Scene& active() { return *active_; }
  /// Replaces the current scene at the end of this frame. False (and an error logged) for an unknown name.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  /// Replaces the current scene now; for program start-up and tests.
  bool LoadSceneImmediately(const std::string& name);

  /// Called by the application at the end of the frame.
  void ApplyPendingLoad();

 private:
  struct Entry {
    std::string name;
    Builder builder;
  };
  void Switch(int buildIndex);

  Application& app_;
  std::vector<Entry> scenes_;
  std::unique_ptr<Scene> active_;
  int pendingIndex_ = -1;
  std::shared_ptr<AsyncOperation> pendingAsync_;
  int pendingAsyncIndex_ = -1;
};

}  // namespace Engine
