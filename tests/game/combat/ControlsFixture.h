#pragma once
// A scene with only the match's controls in it (the layout of data/controls.json, on a 1280 x 720 screen), and
// input queued frame by frame: the pointer as one finger, keys.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/combat/ControlsLayout.h"
#include "game/combat/ControlsManager.h"
#include "game/combat/Joystick.h"
#include "game/combat/TouchButton.h"

namespace Orvane::Testing {

class ControlsFixture : public ::testing::Test {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;
  static constexpr double kFrame = 1.0 / 60.0;

 protected:
  /// Without a renderer nothing is drawn.
  explicit ControlsFixture(std::unique_ptr<Engine::Renderer> renderer = nullptr) {
    auto input = std::make_unique<Engine::ScriptedInputBackend>();
    input_ = input.get();
    Engine::ApplicationOptions options;
    options.input = std::move(input);
    options.renderer = renderer ? std::move(renderer) : std::make_unique<Engine::NullRenderer>(kWidth, kHeight);
    app_ = std::make_unique<Engine::Application>(std::move(options));
    std::string error;
    const auto layout = ControlsLayout::Load(ControlsLayout::DefaultFile(), error);
    EXPECT_TRUE(layout) << error;
    layout_ = layout.value_or(ControlsLayout{});
  }

  /// Builds the controls in touch mode (panel shown) or keyboard mode (panel hidden), as the match does.
  void Build(bool touch) {
    Engine::Application::Scope scope(*app_);
    const ControlsLayout::Built built = layout_.Build(app_->scene(), touch);
    controls_ = &built.manager;
    panel_ = built.panel;
    controls_->SetMobileControls(touch);
  }

  Engine::Object& panel() const { return *panel_; }
  Joystick& moveStick() const { return *controls_->moveStick; }
  Joystick& shootStick() const { return *controls_->shootStick; }
  /// A button of the panel by its object's name.
  TouchButton& button(const char* name) const {
    return *panel_->transform().Find(name)->object().GetComponent<TouchButton>();
  }

  /// Screen pixels of a widget's centre.
  Engine::Vec2 CentreOf(const Engine::UIWidget& widget) const { return widget.RectOn(kWidth, kHeight).center(); }
  /// Screen pixels `offset` from a stick's centre.
  Engine::Vec2 At(const Joystick& stick, Engine::Vec2 offset) const { return CentreOf(stick) + offset; }

  /// One frame with the pointer at `at`, pressed or not.
  void Pointer(Engine::Vec2 at, bool down) {
    input_->QueuePointer(at, down);
    Tick();
  }
  /// One frame with these finger events (ids are the backend's, pixels from the bottom left).
  void Fingers(std::vector<Engine::TouchEvent> events) {
    input_->QueueTouches(std::move(events));
    Tick();
  }
  static Engine::TouchEvent Down(int64_t finger, Engine::Vec2 at) { return {finger, Engine::TouchEventKind::Down, at}; }
  static Engine::TouchEvent Move(int64_t finger, Engine::Vec2 at) { return {finger, Engine::TouchEventKind::Move, at}; }
  static Engine::TouchEvent Up(int64_t finger, Engine::Vec2 at) { return {finger, Engine::TouchEventKind::Up, at}; }
  /// One frame holding `keys`.
  void Keys(std::initializer_list<Engine::Key> keys) {
    input_->QueueKeys(keys);
    Tick();
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) app_->Tick(kFrame);
  }

  Engine::ScriptedInputBackend* input_ = nullptr;
  std::unique_ptr<Engine::Application> app_;
  ControlsLayout layout_;
  ControlsManager* controls_ = nullptr;
  Engine::Object* panel_ = nullptr;
};

}  // namespace Orvane::Testing
