// The main menu's background music follows the stored "Music" from frame to frame and ends with the menu.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/GameContent.h"
#include "game/frontend/MenuMusic.h"
#include "game/session/GameApplication.h"
#include "game/session/StoredKeys.h"

namespace Orvane {
namespace {

TEST(MenuSound, TheMenuMusicPlaysWhileMusicIsOnAndStopsWithTheMenu) {
  GameApplication app;
  GameContent::Register(app);
  // Set before the scene loads, so the first frame already finds music switched on.
  app.prefs().SetInt(StoredKeys::kMusic, 1);
  {
    // Loading a scene needs the application to be current; the scope ends before the frame runs.
    Engine::Application::Scope scope(app);
    app.scenes().LoadSceneImmediately(GameContent::kMainMenuScene);
  }
  app.Tick(1.0 / 60);
  const auto& device = dynamic_cast<const Engine::NullAudio&>(app.audio());
  EXPECT_TRUE(app.gameAudio().musicPlaying());
  EXPECT_EQ(device.lastPlayed(), MenuMusic::kMenuTrack);

  app.prefs().SetInt(StoredKeys::kMusic, 0);
  app.Tick(1.0 / 60);
  EXPECT_FALSE(app.gameAudio().musicPlaying()) << "switched off: stopped at once";
  app.prefs().SetInt(StoredKeys::kMusic, 1);
  app.Tick(1.0 / 60);
  EXPECT_TRUE(app.gameAudio().musicPlaying()) << "and back";
  // One start in the first frame and one after switching back on. A track restarted in every frame
  // would give a higher count.
  EXPECT_EQ(device.playedCount(), 2);

  {
    Engine::Application::Scope scope(app);
    // The preference is still 1 here, so only leaving the menu can explain the silence that
    // follows.
    app.scenes().LoadSceneImmediately(GameContent::kLoadingScene);
  }
  app.Tick(1.0 / 60);
  EXPECT_FALSE(app.gameAudio().musicPlaying()) << "the menu's music is the menu's";
}

}  // namespace
}  // namespace Orvane
