// The parts looks are made of, read from content and drawn off-screen: a streak behind a moving object that
// draws in after it stops and starts afresh on each activation, a body that rolls by how far it went, and a
// part of an effect that stays faded out so it shows again with the whole; faults in them name their field.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/GlowRenderer.h"
#include "game/fx/EffectLife.h"
#include "game/fx/LookNode.h"
#include "game/fx/Motion.h"
#include "game/fx/Trail.h"
#include "game/harness/OffscreenView.h"

namespace Orvane {
namespace {

using Engine::Color;
using Engine::Vec2;
using Testing::OffscreenView;

LookNode Parse(const std::string& json) {
  std::string error;
  const auto parsed = JsonData::ParseObject(json, error);
  EXPECT_TRUE(parsed) << error;
  LookNode node;
  EXPECT_TRUE(parsed && LookNode::Read(*parsed, node, error, "look")) << error;
  return node;
}

float AngleOf(const Engine::Transform& t) {
  const Engine::Quat q = t.rotation();
  return 2.0f * std::atan2(q.z, q.w) * Engine::Mathf::Rad2Deg;
}

TEST(LookParts, AStreakLiesBehindAMovingObjectDrawsInAfterItStopsAndStartsAfreshEachTime) {
  OffscreenView view(320, 180);
  Engine::Object* tracer = nullptr;
  {
    Engine::Application::Scope scope(view.app());
    tracer = &Parse(R"({"name": "Tracer", "trail": {"seconds": 0.2, "width": 0.3, "color": "#FFFFFF",
                                                    "endColor": "#FFFFFF00"}})")
                  .Build(view.scene(), nullptr);
  }
  const Trail* trail = tracer->GetComponent<Trail>();
  ASSERT_NE(trail, nullptr);
  float x = -2.0f;
  for (int frame = 0; frame < 10; ++frame) {
    tracer->transform().SetPosition({x += 0.2f, 0.0f, 0.0f});
    view.View({0.0f, 0.0f}, 3.0f);
  }
  EXPECT_GE(trail->pointCount(), 8);
  const auto lit = [&](Vec2 at) { return view.At(at) != OffscreenView::kBackground; };
  EXPECT_TRUE(lit({x - 0.6f, 0.0f})) << "behind";
  EXPECT_FALSE(lit({x + 0.4f, 0.0f})) << "ahead";
  EXPECT_FALSE(lit({x - 0.6f, 0.5f})) << "beside, past its width";
  EXPECT_TRUE(view.SaveIfAsked("orvane-streak.png"));

  view.View({0.0f, 0.0f}, 3.0f, 18);  // it stands still past the streak's seconds
  EXPECT_FALSE(lit({x - 0.6f, 0.0f})) << "the streak has drawn in";

  {
    Engine::Application::Scope scope(view.app());
    tracer->SetActive(false);
    tracer->SetActive(true);
  }
  EXPECT_EQ(trail->pointCount(), 0) << "a new flight starts with no streak";
}

TEST(LookParts, ABodyRollsByHowFarItWentButNotAcrossAJump) {
  OffscreenView view(64, 64);
  Engine::Object* ball = nullptr;
  {
    Engine::Application::Scope scope(view.app());
    ball = &Parse(R"({"name": "Ball", "motion": {"roll": 0.5}})").Build(view.scene(), nullptr);
  }
  view.View({0.0f, 0.0f}, 1.0f);
  // A quarter of its round to the right, in small steps, turns it a quarter clockwise.
  const float quarter = 0.5f * std::numbers::pi_v<float> * 0.5f;
  for (int i = 1; i <= 8; ++i) {
    ball->transform().SetPosition({quarter * static_cast<float>(i) / 8.0f, 0.0f, 0.0f});
    view.View({0.0f, 0.0f}, 1.0f);
  }
  EXPECT_NEAR(AngleOf(ball->transform()), -90.0f, 0.5f);
  ball->transform().SetPosition({30.0f, 0.0f, 0.0f});
  view.View({0.0f, 0.0f}, 1.0f);
  EXPECT_NEAR(AngleOf(ball->transform()), -90.0f, 0.5f) << "a jump to a far place is not a roll";
}

TEST(LookParts, AHeldPartOfAnEffectStaysFadedOutAndShowsAgainWithTheWhole) {
  OffscreenView view(64, 64);
  Engine::Object* blast = nullptr;
  {
    Engine::Application::Scope scope(view.app());
    blast = &Parse(R"({"name": "Blast", "children": [
        {"name": "Flash", "glow": {"radius": 1, "color": "#FFFFFFC0"}, "life": {"duration": 0.1, "hold": true}}]})")
                 .Build(view.scene(), nullptr);
  }
  Engine::Object& flash = blast->transform().GetChild(0)->object();
  const auto* glow = flash.GetComponent<Engine::GlowRenderer>();
  ASSERT_NE(glow, nullptr);
  ASSERT_NE(flash.GetComponent<EffectLife>(), nullptr);
  view.View({0.0f, 0.0f}, 2.0f, 12);
  EXPECT_TRUE(flash.activeSelf()) << "held past its duration";
  EXPECT_EQ(glow->color.a, 0) << "and faded out";
  {
    Engine::Application::Scope scope(view.app());
    blast->SetActive(false);
    blast->SetActive(true);
  }
  EXPECT_EQ(glow->color.a, 0xC0) << "shown afresh with the whole";
}

TEST(LookParts, FaultsInStreaksAndRollsNameTheirField) {
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({"name": "T", "trail": {"seconds": 0}})", "(T) trail: the seconds must be positive"},
      {R"({"name": "T", "trail": {"width": -1}})", "widths not negative"},
      {R"({"name": "T", "trail": {"color": "sky"}})", "\"color\" is not a colour"},
      {R"({"name": "T", "trail": 3})", "trail: not an object"},
      {R"({"name": "R", "motion": {"roll": -0.1}})", "the roll radius not negative"},
      {R"({"name": "L", "life": {"hold": 1}})", "\"hold\""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto parsed = JsonData::ParseObject(c.json, error);
    ASSERT_TRUE(parsed) << error;
    LookNode node;
    EXPECT_FALSE(LookNode::Read(*parsed, node, error, "look")) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << "\ngave: " << error;
  }
}

}  // namespace
}  // namespace Orvane
