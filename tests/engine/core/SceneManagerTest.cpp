/*
 * Checks how an Application registers, looks up and loads scenes. The fixture registers three
 * scenes, each building one root object with a Marker that writes to the shared journal when it is
 * destroyed, so the journal tells which scenes were torn down. LoadScene and LoadSceneAsync only
 * ask for a switch, which a later Tick carries out.
 */
#include <gtest/gtest.h>

#include "base/log/LogCapture.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

struct Marker : Component {
  explicit Marker(std::vector<std::string>& j) : journal(j) {}
  void OnDestroy() override { journal.push_back(object().scene().name() + " torn down"); }
  std::vector<std::string>& journal;
};

class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest() : scope(app) {
    // Registration order gives the build index: Splash 0, MainMenu 1, Game 2. The lambda runs
    // later, but name points to a string literal and stays valid.
    for (const char* name : {"Splash", "MainMenu", "Game"}) {
      app.scenes().Register(name, [this, name](Scene& s) {
        s.CreateObject(std::string(name) + " root").AddComponent<Marker>(journal);
      });
    }
  }
  // Declared before app, so it is destroyed after it: Markers hold a reference to it and may write
  // while app goes down.
  std::vector<std::string> journal;
  Application app;
  Application::Scope scope;
};

TEST_F(SceneManagerTest, ScenesByNameAndBuildOrder) {
  EXPECT_EQ(app.scenes().sceneCount(), 3);
  EXPECT_EQ(app.scenes().IndexOf("MainMenu"), 1);
  EXPECT_EQ(app.scenes().NameAt(2), "Game");
  EXPECT_EQ(app.scenes().IndexOf("Nope"), -1);
}

TEST_F(SceneManagerTest, LoadReplacesEveryObjectAtTheEndOfTheFrame) {
  ASSERT_TRUE(app.scenes().LoadSceneImmediately("Splash"));
  ASSERT_TRUE(app.scenes().LoadScene(1));
  EXPECT_EQ(app.scene().name(), "Splash") << "the switch waits for the end of the frame";
  app.Tick(0.02);
  EXPECT_EQ(app.scene().name(), "MainMenu");
  EXPECT_EQ(app.scene().buildIndex(), 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"Splash torn down"}));
  EXPECT_NE(app.scene().Find("MainMenu root"), nullptr);
  EXPECT_EQ(app.scene().Find("Splash root"), nullptr);
}

TEST_F(SceneManagerTest, UnknownScenesAreRefusedAndLogged) {
  Base::LogCapture capture(app.log());
  EXPECT_FALSE(app.scenes().LoadScene("Nope"));
  EXPECT_FALSE(app.scenes().LoadScene(7));
  EXPECT_EQ(app.scenes().LoadSceneAsync("Nope"), nullptr);
  EXPECT_EQ(capture.lines().size(), 3u);
  EXPECT_TRUE(capture.Contains("Scene 'Nope' couldn't be loaded"));
}

TEST_F(SceneManagerTest, AsyncLoadReportsProgressAndWaitsForActivation) {
  ASSERT_TRUE(app.scenes().LoadSceneImmediately("Splash"));
  auto load = app.scenes().LoadSceneAsync("Game");
  ASSERT_NE(load, nullptr);
  EXPECT_FLOAT_EQ(load->progress(), 0.0f);
  load->allowSceneActivation = false;
  // While activation is held back, progress stops at 0.9; the first Tick after the flag is set
  // makes the switch.
  for (int i = 0; i < 5; ++i) app.Tick(0.02);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(app.scene().name(), "Splash");
  load->allowSceneActivation = true;
  app.Tick(0.02);
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(app.scene().name(), "Game");
}

}  // namespace
}  // namespace Engine
