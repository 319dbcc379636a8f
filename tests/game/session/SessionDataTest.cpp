/*
 * Checks how the character list is read and how session values belong to one application.
 * CharacterCatalog gets the shipped list and hand-written JSON; the other tests run on
 * GameApplication objects that live inside the test. DataCarrier::Current() answers for the
 * application whose Scope is open, so a Scope comes before it and before the static LoadScene,
 * while dataCarrier() reaches one application's values directly. LoadScene only starts a scene
 * change: later Tick calls carry it out by way of the loading scene, which therefore has to be
 * registered first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

#include "base/log/LogCapture.h"
#include "engine/core/Scene.h"
#include "game/frontend/LoadingScreenManager.h"
#include "game/session/CharacterCatalog.h"
#include "game/session/DataCarrier.h"
#include "game/session/GameApplication.h"

namespace Orvane {
namespace {

TEST(CharacterCatalog, ShippedListHasSixOrMoreWithDistinctValuesInEveryField) {
  std::string error;
  auto characters = CharacterCatalog::Load(CharacterCatalog::DefaultFile(), error);
  ASSERT_TRUE(characters) << error;
  ASSERT_GE(characters->size(), 6u);
  std::set<std::string> names, templates, icons, weapons, images, footsteps;
  std::set<int> health, prices, grenades, kits;
  std::set<float> speeds, jumps;
  for (const CharacterData& c : *characters) {
    names.insert(c.displayName);
    templates.insert(c.playerTemplateName);
    icons.insert(c.icon);
    weapons.insert(c.startingWeapon);
    images.insert(c.WeaponImage);
    // front() on an empty list is undefined, so a character without footsteps counts as an empty
    // string; two such characters would share one entry and fail the count below.
    footsteps.insert(c.footstepSFX.empty() ? "" : c.footstepSFX.front());
    health.insert(c.maxHealth);
    prices.insert(c.buyValue);
    grenades.insert(c.grenades);
    kits.insert(c.healthkit);
    speeds.insert(c.moveSpeed);
    jumps.insert(c.jumpForce);
  }
  const size_t n = characters->size();
  // A set drops duplicates, so its size equals the number of characters only if no two of them
  // share the value: six characters with two equal prices give five prices and fail.
  for (size_t distinct : {names.size(), templates.size(), icons.size(), weapons.size(), images.size(),
                          footsteps.size(), health.size(), prices.size(), grenades.size(), kits.size(),
                          speeds.size(), jumps.size()}) {
    EXPECT_EQ(distinct, n);
  }
  EXPECT_EQ(characters->front().playerTemplateName, "Player") << "the first character is the default template";
  EXPECT_EQ(characters->front().buyValue, 0) << "the first character is owned from the start";
}

TEST(CharacterCatalog, RefusesBadListsWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "expected an object"},
      {R"({"characters": []})", "empty"},
      {R"({"characters": [5]})", "character 0 is not an object"},
      {R"({"characters": [{"maxHealth": 5}]})", "\"playerTemplateName\" is missing"},
      {R"({"characters": [{"playerTemplateName": "P", "maxHealth": "lots"}]})", "\"maxHealth\" has the wrong type"},
      {R"({"characters": [{"playerTemplateName": "P"}, {"playerTemplateName": "P"}]})", "used twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(CharacterCatalog::Parse(c.json, error)) << c.json;
    // The reason may stand anywhere in the message, so the wording around it is free; an error
    // left empty fails too.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
  }
  std::string error;
  // The template name alone makes a valid entry, so the three numbers below are the defaults for
  // fields left out.
  auto defaults = CharacterCatalog::Parse(R"({"characters": [{"playerTemplateName": "P"}]})", error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->front().maxHealth, 100);
  EXPECT_EQ(defaults->front().moveSpeed, 50.0f);
  EXPECT_EQ(defaults->front().jumpForce, 9.0f);
}

TEST(DataCarrier, TwoApplicationsKeepTheirOwnSessionValues) {
  GameApplication first;
  GameApplication second;
  {
    // The braces end this scope before the second application's scope opens, so Current() changes
    // from first to second and the 3 has to stay behind in first.
    Engine::Application::Scope scope(first);
    DataCarrier::Current().chosenCharacter = 3;
    DataCarrier::Current().message = "hello";
  }
  Engine::Application::Scope scope(second);
  EXPECT_EQ(DataCarrier::Current().chosenCharacter, 0);
  EXPECT_EQ(DataCarrier::Current().message, "");
  EXPECT_EQ(first.dataCarrier().chosenCharacter, 3);
}

TEST(DataCarrier, ChosenCharacterStartsAtZeroWhateverIsStored) {
  const auto dir = std::filesystem::temp_directory_path() / ("orvane-carrier-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left, since its stored values
  // would be read here.
  std::filesystem::remove_all(dir);
  {
    // This application is destroyed at the end of the block, before the next one opens the same
    // directory, so the 3 can only come back from the stored profile.
    GameApplication app(Engine::ApplicationOptions{.profileDir = dir});
    app.prefs().SetInt("SelectedPlayerIndex", 3);
  }
  GameApplication restarted(Engine::ApplicationOptions{.profileDir = dir});
  // Proves that the 3 was kept; without this, the 0 below would also pass with nothing stored.
  EXPECT_EQ(restarted.prefs().GetInt("SelectedPlayerIndex"), 3);
  EXPECT_EQ(restarted.dataCarrier().chosenCharacter, 0);
  std::filesystem::remove_all(dir);
}

TEST(DataCarrier, LoadSceneGoesThroughTheLoadingScreen) {
  GameApplication app;
  Engine::Application::Scope scope(app);
  app.scenes().Register("Start", [](Engine::Scene&) {});
  app.scenes().Register(DataCarrier::kLoadingScene, &LoadingScreenManager::BuildScene);
  app.scenes().Register("MainMenu", [](Engine::Scene& s) { s.CreateObject("menu marker"); });
  ASSERT_TRUE(app.scenes().LoadSceneImmediately("Start"));

  DataCarrier::LoadScene("MainMenu");
  EXPECT_EQ(app.dataCarrier().sceneToLoad, "MainMenu");
  std::vector<std::string> seen;
  std::vector<float> bar;
  // Ten frames at most, so a load that never finishes fails the check after the loop and doesn't
  // hang the test.
  for (int frame = 0; frame < 10 && app.scene().name() != "MainMenu"; ++frame) {
    app.Tick(1.0 / 60);
    seen.push_back(app.scene().name());
    // Frames without a loading screen add nothing, so the last entry of bar is the last value the
    // loading screen showed before the menu replaced it.
    if (auto* loading = app.scene().FindObjectOfType<LoadingScreenManager>()) bar.push_back(loading->loadingBar);
  }
  ASSERT_EQ(app.scene().name(), "MainMenu");
  EXPECT_EQ(seen.front(), DataCarrier::kLoadingScene);
  EXPECT_NE(app.scene().Find("menu marker"), nullptr);
  ASSERT_FALSE(bar.empty());
  EXPECT_FLOAT_EQ(bar.back(), 1.0f) << "a finished read shows a full bar";
}

TEST(DataCarrier, LoadingAnUnknownSceneStaysAndLogs) {
  GameApplication app;
  Engine::Application::Scope scope(app);
  app.scenes().Register(DataCarrier::kLoadingScene, &LoadingScreenManager::BuildScene);
  // Capturing starts before LoadScene, so the message is caught whether the call itself or a later
  // frame logs it.
  Base::LogCapture capture(app.log());
  DataCarrier::LoadScene("Nowhere");
  for (int frame = 0; frame < 5; ++frame) app.Tick(1.0 / 60);
  EXPECT_EQ(app.scene().name(), DataCarrier::kLoadingScene);
  EXPECT_TRUE(capture.Contains("Scene 'Nowhere' couldn't be loaded"));
}

}  // namespace
}  // namespace Orvane
