// A fresh install: the main menu writes the stored defaults at its first start, each only where its key is
// missing, and the session's chosen character follows a missing selected index.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/GameApplication.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

namespace K = StoredKeys;

// Gives 0 when the list can't be loaded, which the caller's check for more than one character
// turns into a failure.
size_t ShippedCharacters() {
  std::string error;
  const auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error);
  return characters ? characters->size() : 0;
}

TEST(StoredDefaults, AFreshInstallGetsEveryDefaultAtTheMenusFirstStart) {
  GameApplication app;
  Engine::Application::Scope scope(app);
  GameContent::Register(app);
  // Any value but 0 will do: a new carrier already holds 0, and the last check could then not tell
  // a reset from a value left alone.
  app.dataCarrier().chosenCharacter = 4;
  ASSERT_TRUE(app.scenes().LoadSceneImmediately(GameContent::kMainMenuScene));

  Engine::Prefs& prefs = app.prefs();
  for (const char* key : {K::kBattleNum, K::kWinNum, K::kLossNum, K::kKillNum, K::kChestNum, K::kCoins,
                          K::kSelectedPlayerIndex}) {
    EXPECT_TRUE(prefs.HasKey(key)) << key;
    // The fallback differs from the expected 0, so a missing key can't pass for a stored 0.
    EXPECT_EQ(prefs.GetInt(key, -1), 0) << key;
  }
  EXPECT_EQ(prefs.GetInt(K::kSound), 1);
  EXPECT_EQ(prefs.GetInt(K::kMusic), 1);
  EXPECT_EQ(prefs.GetString(K::kSelectedPlayerName), K::kDefaultPlayerTemplate);
  EXPECT_FALSE(prefs.HasKey(K::kName)) << "the name panel asks for it";
  EXPECT_FALSE(prefs.HasKey(K::kMap)) << "read as 0 while missing";
  const size_t characters = ShippedCharacters();
  // With two or more characters the loop meets both cases: index 0 is bought and selected (1),
  // every later index is neither (0).
  ASSERT_GT(characters, 1u);
  for (size_t i = 0; i < characters; ++i) {
    const int index = static_cast<int>(i);
    EXPECT_EQ(prefs.GetInt(K::PlayerBuy(index), -1), i == 0 ? 1 : 0) << i;
    EXPECT_EQ(prefs.GetInt(K::PlayerSelected(index), -1), i == 0 ? 1 : 0) << i;
  }
  EXPECT_EQ(app.dataCarrier().chosenCharacter, 0);
}

TEST(StoredDefaults, StoredValuesAreNeverOverwritten) {
  GameApplication app;
  Engine::Application::Scope scope(app);
  GameContent::Register(app);
  Engine::Prefs& prefs = app.prefs();
  // These are stored before the menu loads and differ from what a fresh install gets, such as
  // sound 0 against 1 or coins 250 against 0, so an overwrite would show.
  prefs.SetInt(K::kSound, 0);
  prefs.SetInt(K::kMusic, 0);
  prefs.SetInt(K::kCoins, 250);
  prefs.SetInt(K::kWinNum, 7);
  prefs.SetInt(K::kSelectedPlayerIndex, 2);
  prefs.SetString(K::kSelectedPlayerName, "PlayerVex");
  prefs.SetInt(K::PlayerBuy(2), 1);
  prefs.SetInt(K::PlayerSelected(0), 0);
  prefs.SetInt(K::PlayerSelected(2), 1);
  app.dataCarrier().chosenCharacter = 4;
  ASSERT_TRUE(app.scenes().LoadSceneImmediately(GameContent::kMainMenuScene));

  EXPECT_EQ(prefs.GetInt(K::kSound), 0);
  EXPECT_EQ(prefs.GetInt(K::kMusic), 0);
  EXPECT_EQ(prefs.GetInt(K::kCoins), 250);
  EXPECT_EQ(prefs.GetInt(K::kWinNum), 7);
  // This key, PlayerBuy(0) and PlayerBuy(1) were not stored above and still get their defaults:
  // gaps are filled key by key, even in a profile that already has values.
  EXPECT_EQ(prefs.GetInt(K::kLossNum, -1), 0);
  EXPECT_EQ(prefs.GetInt(K::kSelectedPlayerIndex), 2);
  EXPECT_EQ(prefs.GetString(K::kSelectedPlayerName), "PlayerVex");
  EXPECT_EQ(prefs.GetInt(K::PlayerBuy(0)), 1);
  EXPECT_EQ(prefs.GetInt(K::PlayerBuy(2)), 1);
  EXPECT_EQ(prefs.GetInt(K::PlayerSelected(0)), 0);
  EXPECT_EQ(prefs.GetInt(K::PlayerSelected(2)), 1);
  EXPECT_EQ(prefs.GetInt(K::PlayerBuy(1), -1), 0);
  // The 4 is neither the default 0 nor the stored index 2, so this also shows that the menu
  // doesn't copy the stored index into the session.
  EXPECT_EQ(app.dataCarrier().chosenCharacter, 4) << "only a missing index resets the session's choice";
}

}  // namespace
}  // namespace Orvane
