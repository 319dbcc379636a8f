// The on-screen controls as a player sees them, drawn off-screen: the sticks' rings and knobs where the layout
// puts them, a knob following the finger, a held button lit. The frame is saved as a PNG to look at.
#include <gtest/gtest.h>

#include "engine/render/SdlRenderer.h"
#include "game/combat/ControlsHelp.h"
#include "game/combat/ControlsFixture.h"

namespace Orvane {
namespace {

using Engine::Vec2;

std::unique_ptr<Engine::Renderer> Offscreen() {
  Engine::SdlRendererOptions options;
  options.width = Testing::ControlsFixture::kWidth;
  options.height = Testing::ControlsFixture::kHeight;
  options.offscreen = true;
  options.keepFrames = true;
  return Engine::SdlRenderer::Create(options);
}

int Brightness(Engine::Color c) { return c.r + c.g + c.b; }

class ControlsRender : public Testing::ControlsFixture {
 protected:
  ControlsRender() : ControlsFixture(Offscreen()) {}
  void SetUp() override {
    renderer_ = dynamic_cast<Engine::SdlRenderer*>(&app_->renderer());
    ASSERT_NE(renderer_, nullptr);
    Build(true);
  }
  int At(Vec2 p) const { return Brightness(renderer_->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y))); }

  Engine::SdlRenderer* renderer_ = nullptr;
};

TEST_F(ControlsRender, KnobsFollowFingersAndHeldButtonsLightUp) {
  Tick();
  const Vec2 move = CentreOf(moveStick());
  const float r = moveStick().restriction;
  const int ringOnly = At(move + Vec2(-0.6f * r, 0.0f));
  const int knobAtRest = At(move);
  EXPECT_GT(ringOnly, 0) << "the ring is drawn";
  EXPECT_GT(knobAtRest, ringOnly) << "the knob is drawn over it";
  EXPECT_EQ(At(move + Vec2(0.0f, r + 2.5f * moveStick().knobRadius)), 0) << "nothing outside the ring";

  const Vec2 fire = CentreOf(button("FireButton"));
  const int fireIdle = At(fire + Vec2(0.0f, 0.35f * button("FireButton").size.y));
  Pointer(move + Vec2(3.0f * r, 0.0f), false);  // the pointer moves over without pressing
  Pointer(move, true);
  Pointer(move + Vec2(3.0f * r, 0.0f), true);  // dragged far right: the knob stops at the ring's edge
  EXPECT_GT(At(move + Vec2(r, 0.0f)), ringOnly);
  EXPECT_LT(At(move), knobAtRest) << "the knob left the centre";
  Pointer(move + Vec2(3.0f * r, 0.0f), false);

  Pointer(fire, true);
  EXPECT_GT(At(fire + Vec2(0.0f, 0.35f * button("FireButton").size.y)), fireIdle) << "held, it lights up";
  EXPECT_TRUE(renderer_->SavePng(::testing::TempDir() + "/orvane-controls-fire-held.png"));
}

std::string ModeName(const ::testing::TestParamInfo<ControlsMode>& info);

// The help overlay in each mode, over the on-screen controls where they show.
class ControlsHelpRender : public ControlsRender, public ::testing::WithParamInterface<ControlsMode> {};

TEST_P(ControlsHelpRender, ListsTheActionsOfTheControlsInUseOverTheMatch) {
  const ControlsMode mode = GetParam();
  if (mode == ControlsMode::Gamepad) {
    input_->QueueKeys({Engine::Key::GamepadStart});
  } else if (mode == ControlsMode::Keyboard) {
    input_->QueueKeys({Engine::Key::W});
  }
  controls_->SetMobileControls(mode == ControlsMode::Touch);
  Tick();
  ASSERT_EQ(controls_->mode(), mode);
  auto& help = *app_->scene().Find("ControlsHelp")->GetComponent<ControlsHelp>();
  const Engine::ScreenRect panel = help.RectOn(kWidth, kHeight);
  // The top left corner, below the rim: clear of the text and of the on-screen controls.
  const Vec2 inside(panel.min.x + 8.0f, panel.min.y + panel.size.y - 12.0f);
  EXPECT_GT(At(inside), 0) << "the panel is drawn";
  const std::string name = ModeName(::testing::TestParamInfo<ControlsMode>(mode, 0));
  EXPECT_TRUE(renderer_->SavePng(::testing::TempDir() + "/orvane-controls-help-" + name + ".png"));

  help.open = false;
  Tick();
  EXPECT_EQ(At(inside), 0) << "closed, it draws nothing there";
}

std::string ModeName(const ::testing::TestParamInfo<ControlsMode>& info) {
  static constexpr const char* kNames[] = {"Keyboard", "Gamepad", "Touch"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(ControlsCases, ControlsHelpRender,
                         ::testing::Values(ControlsMode::Keyboard, ControlsMode::Gamepad, ControlsMode::Touch),
                         ModeName);

}  // namespace
}  // namespace Orvane
