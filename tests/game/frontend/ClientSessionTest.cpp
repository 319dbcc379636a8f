// The client with a window: the player presses the menu's Match button (nothing is searched before), and the
// status lines on screen follow what the client tells.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/ui/UIButton.h"
#include "engine/render/ui/UIText.h"
#include "game/frontend/ClientSession.h"
#include "game/frontend/StatusPanel.h"
#include "game/session/StoredKeys.h"
#include "net/server/ServerHost.h"
#include "net/transport/EnetClientTransport.h"

namespace Orvane {
namespace {

// The window's size in pixels. The renderer is built with it and the button's rectangle is
// computed for it, so a pointer position taken from that rectangle lands on the button only while
// both use the same two numbers.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ClientSessionWindowed : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session's service, composed here as the program composes it: in-process on a free loopback port.
    server_ = std::make_unique<Net::ServerHost>(Net::ServerHostConfig{});
    const auto port = server_->Start();
    ASSERT_TRUE(port.Ok()) << port.Error();
    ClientSessionOptions options;
    options.net.transport = Net::EnetClientTransport::Factory("127.0.0.1", port.Value());
    options.where = "127.0.0.1:" + std::to_string(port.Value());
    options.name = "Ann";
    options.autoMatch = false;
    auto input = std::make_unique<Engine::ScriptedInputBackend>();
    input_ = input.get();
    options.app.input = std::move(input);
    options.app.renderer = std::make_unique<Engine::NullRenderer>(kWidth, kHeight);
    options.app.profileDir = ::testing::TempDir() + "/client-session-windowed";
    session_ = std::make_unique<ClientSession>(std::move(options),
                                               [this](const std::string& l) { lines_.push_back(l); });
    session_->log().SetConsoleLevel(Base::LogLevel::Warning);
  }

  void Tick() {
    session_->Tick(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // lets the in-process service answer
  }
  // The condition is tested before each frame and once more after the last, so one that comes true
  // in the final frame still counts. 600 frames are 10 s of game time but may take little more
  // than 1.2 s of real time.
  template <class Done>
  bool TickUntil(Done done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }
  template <class W>
  W* Find(const std::string& name) {
    // The lookup needs the session's application to be current. A missing object and an object
    // without the component both give null.
    Engine::Application::Scope scope(*session_);
    Engine::Object* object = session_->scene().Find(name);
    return object ? object->GetComponent<W>() : nullptr;
  }

  Engine::ScriptedInputBackend* input_ = nullptr;
  std::vector<std::string> lines_;
  std::unique_ptr<Net::ServerHost> server_;  // outlives the session
  std::unique_ptr<ClientSession> session_;
};

TEST_F(ClientSessionWindowed, SearchesOnlyWhenThePlayerPressesMatch) {
  Tick();
  Engine::UIButton* button = Find<Engine::UIButton>("Match Button");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->interactable) << "not before the lobby";
  ASSERT_TRUE(TickUntil([&] { return button->interactable; }, 600)) << "the lobby comes after the 2 s connect delay";
  EXPECT_TRUE(Has(lines_, MatchNarrator::kReady)) << "told as the button turns on";
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_FALSE(Has(lines_, "Searching for a match as Ann"));
  EXPECT_FALSE(session_->net().client().InRoom());

  session_->prefs().SetInt(StoredKeys::kSound, 1);
  const auto& device = dynamic_cast<const Engine::NullAudio&>(session_->audio());
  const int played = device.playedCount();
  const Engine::Vec2 at = button->RectOn(kWidth, kHeight).center();
  input_->QueuePointer(at, true);
  Tick();
  input_->QueuePointer(at, false);
  Tick();
  EXPECT_TRUE(Has(lines_, "Searching for a match as Ann"));
  EXPECT_EQ(device.playedCount(), played + 1) << "the button clicks";
  EXPECT_EQ(device.lastPlayed(), StatusPanel::kClickSound);
  ASSERT_TRUE(TickUntil([&] { return session_->net().client().InRoom(); }, 300));
  Tick();
  EXPECT_FALSE(button->interactable) << "one search at a time";

  const Engine::UIText* status = Find<Engine::UIText>("Status Lines");
  ASSERT_NE(status, nullptr);
  EXPECT_NE(status->text.find("Connected to the room service\nIn the lobby: press Match to search\n"
                              "Searching for a match as Ann\nAnn joined (1/6)"),
            std::string::npos)
      << status->text;
}

}  // namespace
}  // namespace Orvane
