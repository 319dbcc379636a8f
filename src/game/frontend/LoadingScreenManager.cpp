/*
 * Awake starts a coroutine that requests the next scene in the background and, once per frame
 * until it is done, updates the bar.
 */
#include "game/frontend/LoadingScreenManager.h"

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/session/DataCarrier.h"

namespace Orvane {

void LoadingScreenManager::Awake() { StartRoutine(LoadAsync()); }

Engine::Routine LoadingScreenManager::LoadAsync() {
  std::shared_ptr<Engine::AsyncOperation> load = app().scenes().LoadSceneAsync(DataCarrier::Current().sceneToLoad);
  if (!load) co_return;  // unknown scene: logged by the scene manager
  while (!load->isDone()) {
    co_await Engine::EndOfFrame{};
    if (load->isDone()) break;  // this scene is being replaced
    // A progress of 0.45 gives a half-full bar, 0.9 a full one.
    loadingBar = load->progress() / 0.9f;
  }
}

void LoadingScreenManager::BuildScene(Engine::Scene& scene) {
  scene.CreateObject("LoadingScreenManager").AddComponent<LoadingScreenManager>();
}

}  // namespace Orvane
