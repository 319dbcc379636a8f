/*
 * Loads the main menu scene in a real game application and checks what building it leaves behind:
 * the character list in the application's data carrier, and a Connector linked to the scene's
 * CharacterSelector and filled with its settings.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/frontend/CharacterSelector.h"
#include "game/frontend/MainMenuScene.h"
#include "game/matchmaking/Connector.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/GameApplication.h"

namespace Orvane {
namespace {

TEST(MatchmakingMenuTest, TheMenuPublishesTheCharacterListAndWiresTheConnectorToIt) {
  GameApplication app;
  Engine::Application::Scope scope(app);
  app.scenes().Register("MainMenu", &MainMenuScene::Build);
  // Empty before the load, so the entries compared below must come from building the scene.
  ASSERT_TRUE(app.dataCarrier().characters.empty());
  app.scenes().LoadSceneImmediately("MainMenu");

  std::string error;
  const auto catalog = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error);
  ASSERT_TRUE(catalog) << error;
  // Sizes must match before the loop indexes both lists by position.
  ASSERT_EQ(app.dataCarrier().characters.size(), catalog->size());
  for (size_t i = 0; i < catalog->size(); ++i) {
    EXPECT_EQ(app.dataCarrier().characters[i].playerTemplateName, (*catalog)[i].playerTemplateName);
  }
  auto* connector = app.scene().FindObjectOfType<Connector>();
  ASSERT_NE(connector, nullptr);
  EXPECT_EQ(connector->characterSelector, app.scene().FindObjectOfType<CharacterSelector>());
  EXPECT_EQ(connector->gameSceneName, "Game") << "settings come from data/matchmaking.json";
}

}  // namespace
}  // namespace Orvane
