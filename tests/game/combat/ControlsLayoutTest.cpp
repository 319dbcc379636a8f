// The controls' layout file: the shipped one, each kind of fault named, and a scene built without a usable file.
#include <gtest/gtest.h>

#include <ostream>

#include "base/log/LogCapture.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/combat/ControlsLayout.h"
#include "game/combat/ControlsManager.h"
#include "game/session/JsonData.h"

namespace Orvane {
namespace {

using JsonData::Json;

// Holds the layout parser to its promises in three ways: the shipped file must place its widgets
// within the screen, a copy of it with one field broken must be refused with an exact message, and
// a file that cannot be read must still leave working controls. The broken cases start from this
// function's parsed copy of the shipped file, so the one changed field is the only fault. If the
// file cannot be read, the failure is recorded and an empty object stands in.
Json ShippedLayout() {
  std::string error;
  const auto text = JsonData::ReadFile(ControlsLayout::DefaultFile(), error);
  EXPECT_TRUE(text) << error;
  return Json::parse(text.value_or("{}"));
}

TEST(ControlsLayout, TheShippedFileGivesEveryWidgetOnScreen) {
  std::string error;
  const auto layout = ControlsLayout::Load(ControlsLayout::DefaultFile(), error);
  ASSERT_TRUE(layout) << error;
  const Engine::Vec2 screen(1280.0f, 720.0f);
  // Most widgets carry their placement inside a larger entry; the help panel is a bare placement,
  // hence its address is taken directly. A new widget is checked only once it is listed here.
  for (const ControlsLayout::Placement* p :
       {&layout->moveStick.placement, &layout->shootStick.placement, &layout->fire.placement, &layout->jump.placement,
        &layout->scoreboard.placement, &layout->melee.placement, &layout->grenade.placement,
        &layout->healthKit.placement, &layout->emotes[0].placement, &layout->emotes[1].placement,
        &layout->emotes[2].placement, &layout->pause.placement, &layout->help.placement, &layout->helpPanel}) {
    // The anchor is a fraction of the screen and the position a pixel offset from it to the
    // widget's centre. Anchor (1, 0) with position (-100, 120) gives (1180, 120), and a size of
    // 160 then spans x 1100 to 1260 and y 40 to 200, inside 1280 x 720.
    const Engine::Vec2 centre = p->anchor * screen + p->position;
    EXPECT_GE(centre.x - p->size.x / 2, 0.0f);
    EXPECT_GE(centre.y - p->size.y / 2, 0.0f);
    EXPECT_LE(centre.x + p->size.x / 2, screen.x);
    EXPECT_LE(centre.y + p->size.y / 2, screen.y);
  }
}

struct BadLayout {
  const char* name;
  Json::json_pointer field;
  Json value;  ///< null removes the field
  const char* error;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadLayout; failures then show the case's name.
void PrintTo(const BadLayout& c, std::ostream* os) { *os << c.name; }

class ControlsLayoutBad : public ::testing::TestWithParam<BadLayout> {};

TEST_P(ControlsLayoutBad, IsRefusedNamingTheField) {
  Json layout = ShippedLayout();
  if (GetParam().value.is_null()) {
    // A field is erased through its parent: for "/shootStick" the parent pointer is empty and
    // means the whole document, for "/emote2/size" it would be the emote2 object.
    layout[GetParam().field.parent_pointer()].erase(GetParam().field.back());
  } else {
    layout[GetParam().field] = GetParam().value;
  }
  std::string error;
  EXPECT_FALSE(ControlsLayout::Parse(layout.dump(), error));
  // The whole message is compared, so rewording one in the parser means changing it here too.
  EXPECT_EQ(error, GetParam().error);
}

// Each row breaks one rule: a required object is missing, a pair has one number, a number is out
// of range, or a type is wrong. Json::array keeps a list of one number an array, and nullptr
// becomes the JSON null that asks for removal.
INSTANTIATE_TEST_SUITE_P(
    ControlsCases, ControlsLayoutBad,
    ::testing::Values(
        BadLayout{"NoShootStick", Json::json_pointer("/shootStick"), nullptr, "\"shootStick\" must be an object"},
        BadLayout{"NoPauseButton", Json::json_pointer("/pause"), nullptr, "\"pause\" must be an object"},
        BadLayout{"EmoteSizeOneNumber", Json::json_pointer("/emote2/size"), Json::array({64}),
                  "emote2: \"size\" must be two positive numbers (pixels)"},
        BadLayout{"AnchorOffScreen", Json::json_pointer("/fire/anchor"), Json::array({1.5, 0}),
                  "fire: \"anchor\" must be two numbers from 0 to 1"},
        BadLayout{"PositionOneNumber", Json::json_pointer("/jump/position"), Json::array({3}),
                  "jump: \"position\" must be two numbers (pixels)"},
        BadLayout{"ZeroSize", Json::json_pointer("/melee/size"), Json::array({0, 80}),
                  "melee: \"size\" must be two positive numbers (pixels)"},
        BadLayout{"NoRestriction", Json::json_pointer("/moveStick/restriction"), 0,
                  "moveStick: \"restriction\" and \"knobRadius\" must be positive"},
        BadLayout{"LabelNotText", Json::json_pointer("/grenade/label"), 7,
                  "grenade: field \"label\" has the wrong type"},
        BadLayout{"ThresholdNotANumber", Json::json_pointer("/jumpingThreshold"), "high",
                  "field \"jumpingThreshold\" has the wrong type"}));

TEST(ControlsLayout, WithoutAUsableFileTheSceneStillGetsKeyboardControls) {
  Engine::Application app;
  Engine::Application::Scope scope(app);
  // Has to be in place before the build, or the message about the unreadable file would go by
  // uncaptured.
  Base::LogCapture log(app.log());
  // Touch controls are asked for, yet without a layout there is no panel and there are no sticks;
  // only the manager is made.
  const ControlsLayout::Built built =
      ControlsLayout::BuildFromFile(app.scene(), ::testing::TempDir() + "/no-such-controls.json", true);
  EXPECT_EQ(built.panel, nullptr);
  EXPECT_EQ(built.manager.moveStick, nullptr);
  EXPECT_TRUE(log.Contains("Controls layout cannot read")) << "logged";
  // A full frame runs with the sticks null, so the manager's update is exercised as well as the
  // direct read below.
  app.Tick(1.0 / 60.0);
  EXPECT_EQ(built.manager.Read().horizontal, 0.0f) << "and reads nothing without its sticks";
}

}  // namespace
}  // namespace Orvane
