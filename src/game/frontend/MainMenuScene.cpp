#include "game/frontend/MainMenuScene.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/frontend/CharacterSelector.h"
#include "game/frontend/MenuBackdrop.h"
#include "game/frontend/MenuMusic.h"
#include "game/matchmaking/Connector.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/GameApplication.h"
#include "game/session/StoredDefaults.h"

namespace Orvane {

// A file that fails to load leaves the code defaults, with the reason in the log.
void MainMenuScene::Build(Engine::Scene& scene) {
  Base::Log& log = scene.app().log();
  scene.CreateObject("Backdrop").AddComponent<MenuBackdrop>();
  scene.CreateObject("BackgroundMusic").AddComponent<MenuMusic>();
  auto& selector = scene.CreateObject("MainMenu").AddComponent<CharacterSelector>();
  std::string error;
  if (auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error)) {
    selector.characters = std::move(*characters);
  } else {
    log.Error("Main menu: ", error);
  }
  auto& connector = scene.CreateObject("Connector").AddComponent<Connector>();
  if (auto settings = ConnectorSettings::Load(ConnectorSettings::DefaultFile(), error)) {
    static_cast<ConnectorSettings&>(connector) = std::move(*settings);
  } else {
    log.Error("Main menu: ", error);
  }
  connector.characterSelector = &selector;
  // The menu's and the shop's defaults at their start, until those screens arrive with the front end.
  GameApplication& game = static_cast<GameApplication&>(scene.app());
  StoredDefaults::WriteMenuDefaults(game.prefs(), game.dataCarrier());
  StoredDefaults::WriteShopDefaults(game.prefs(), selector.characters.size());
}

}  // namespace Orvane
