/*
 * Registers the loading scene, then the main menu, and lastly lets the match scene register
 * itself.
 */
#include "game/GameContent.h"

#include <string_view>

#include "game/frontend/LoadingScreenManager.h"
#include "game/frontend/MainMenuScene.h"
#include "game/match/MatchScene.h"
#include "game/session/DataCarrier.h"
#include "game/session/GameApplication.h"

namespace Orvane::GameContent {

// Two constants name the loading scene; string_view compares their characters, so a mismatch stops
// the build.
static_assert(std::string_view(kLoadingScene) == DataCarrier::kLoadingScene);

void Register(GameApplication& app) {
  auto& scenes = app.scenes();
  scenes.Register(kLoadingScene, &LoadingScreenManager::BuildScene);
  scenes.Register(kMainMenuScene, &MainMenuScene::Build);
  MatchScene::Register(app);
}

}  // namespace Orvane::GameContent
