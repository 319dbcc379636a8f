// The game application's own keys: "Fullscreen" (F11) switches a window to fill its display and back, in any
// scene, once per press.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/Renderer.h"
#include "game/session/GameApplication.h"

namespace Orvane {
namespace {

// A window that can fill its display, and counts how often it was asked to.
class WindowRenderer final : public Engine::Renderer {
 public:
  void Render(Engine::Scene&) override {}
  bool SavePng(const std::filesystem::path&) override { return false; }
  int width() const override { return 1280; }
  int height() const override { return 720; }
  bool fullscreen() const override { return fullscreen_; }
  bool SetFullscreen(bool on) override {
    ++switches;
    fullscreen_ = on;
    return true;
  }
  int switches = 0;

 private:
  bool fullscreen_ = false;
};

TEST(GameApplicationTest, F11SwitchesFullscreenOnAndOffOncePerPress) {
  auto input = std::make_unique<Engine::ScriptedInputBackend>();
  Engine::ScriptedInputBackend& keys = *input;
  auto renderer = std::make_unique<WindowRenderer>();
  WindowRenderer& window = *renderer;
  Engine::ApplicationOptions options;
  options.input = std::move(input);
  options.renderer = std::move(renderer);
  GameApplication app(std::move(options));
  const double frame = 1.0 / 60.0;
  app.Tick(frame);
  EXPECT_FALSE(window.fullscreen());

  keys.QueueKeys({Engine::Key::F11}, 10);  // held: one switch
  for (int i = 0; i < 10; ++i) app.Tick(frame);
  EXPECT_TRUE(window.fullscreen());
  EXPECT_EQ(window.switches, 1);

  keys.QueueKeys({});
  keys.QueueTap({Engine::Key::F11});  // shorter than a frame: still one
  for (int i = 0; i < 3; ++i) app.Tick(frame);
  EXPECT_FALSE(window.fullscreen());
  EXPECT_EQ(window.switches, 2);

  app.ToggleFullscreen();  // the pause menu's way
  EXPECT_TRUE(window.fullscreen());
}

}  // namespace
}  // namespace Orvane
