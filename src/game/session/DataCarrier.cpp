/*
 * Changes scene by storing the target in sceneToLoad before requesting the loading scene, which
 * finds it there.
 */
#include "game/session/DataCarrier.h"

#include "game/session/GameApplication.h"

namespace Orvane {

DataCarrier& DataCarrier::Current() { return GameApplication::Current().dataCarrier(); }

void DataCarrier::LoadScene(const std::string& sceneName) {
  GameApplication& app = GameApplication::Current();
  app.dataCarrier().sceneToLoad = sceneName;
  app.scenes().LoadScene(kLoadingScene);
}

}  // namespace Orvane
