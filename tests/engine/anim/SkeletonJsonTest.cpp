#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/SkeletonJson.h"

namespace Engine {
namespace {

// One refused rig. The name becomes part of a test name, so it must be unique and made of letters,
// digits or underscores.
struct Malformed {
  const char* name;
  const char* json;
  // Need only occur somewhere in the error. Where the text is readable JSON, it starts with the
  // path of the offending part, counting from 0: in KeysOutOfOrder the times run 0.5, 0.2, so the
  // second key is blamed as rotate[1].
  const char* message;
};

// Each case breaks one thing in an otherwise sound rig.
const Malformed kMalformed[] = {
    {"NoBones", R"({"bones": [], "slots": []})", "bones: a skeleton needs at least one bone"},
    {"SecondRoot", R"({"bones": [{"name": "a"}, {"name": "b"}], "slots": []})",
     "bones[1]: only the first bone may have no parent"},
    {"ParentDeclaredLater", R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}, {"name": "c", "parent": "a"}],
       "slots": []})",
     "bones[1].parent: no bone \"c\" before this one"},
    {"DuplicateBone", R"({"bones": [{"name": "a"}, {"name": "a", "parent": "a"}], "slots": []})",
     "bones[1]: bone \"a\" is declared twice"},
    {"SlotOnUnknownBone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})",
     "slots[0].bone: no bone \"z\""},
    {"SetupAttachmentUnknown",
     R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "x"}]})",
     "slots[0].attachment: slot \"s\" has no attachment \"x\" in any skin"},
    {"ConcaveFill", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "attachments": {"s": {"v": {"type": "polygon", "points": [[0, 0], [2, 0], [1, 0.2], [1, 2]]}}}})",
     "attachments.s.v: a filled outline must be convex"},
    {"ConcavePartOfAGroup", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "attachments": {"s": {"v": {"type": "group", "parts": [{"type": "circle", "radius": 1},
         {"type": "polygon", "points": [[0, 0], [2, 0], [1, 0.2], [1, 2]]}]}}}})",
     "attachments.s.v.parts[1]: a filled outline must be convex"},
    {"GroupInAGroup", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "attachments": {"s": {"v": {"type": "group", "parts": [{"type": "group", "parts": []}]}}}})",
     "attachments.s.v.parts[0].type: a group holds shapes only"},
    {"UnknownType", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "attachments": {"s": {"v": {"type": "star"}}}})",
     "attachments.s.v.type: unknown attachment type \"star\""},
    {"FieldOfAnotherType", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "attachments": {"s": {"v": {"type": "circle", "radius": 1, "width": 2}}}})",
     "attachments.s.v.width: unknown field for a circle"},
    {"NegativeRadius", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "attachments": {"s": {"v": {"type": "circle", "radius": -1}}}})",
     "attachments.s.v.radius: must be above 0"},
    {"BadColour", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "attachments": {"s": {"v": {"type": "circle", "radius": 1, "color": "#12"}}}})",
     "attachments.s.v.color: expected a colour, or \"@name\" or \"@name/AA\" of the palette"},
    {"BadPaletteAlpha", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "palette": {"x": "red"},
       "attachments": {"s": {"v": {"type": "circle", "radius": 1, "color": "@x/4"}}}})",
     "attachments.s.v.color: expected a colour, or \"@name\" or \"@name/AA\""},
    {"PaletteColourMissing", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "attachments": {"s": {"v": {"type": "circle", "radius": 1, "color": "@skin"}}}})",
     "attachments.s.v: skin \"default\" has no palette colour \"skin\""},
    {"SkinShowsWhatItLacks", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "skins": {"K": {"attachments": {"s": {"own": {"type": "circle", "radius": 1}}}},
                 "L": {"slots": {"s": "own"}}}})",
     "skins.L: skin \"L\" shows \"own\" in slot \"s\" but has no such attachment"},
    {"SkinNamedDefault", R"({"bones": [{"name": "a"}], "slots": [], "skins": {"default": {}}})",
     "skins.default: \"default\" is the skin of the top-level attachments"},
    {"AnimatesUnknownBone", R"({"bones": [{"name": "a"}], "slots": [],
       "animations": {"run": {"bones": {"leg": {"rotate": [{"time": 0, "value": 1}]}}}}})",
     "animations.run.bones.leg: no bone \"leg\""},
    {"KeysOutOfOrder", R"({"bones": [{"name": "a"}], "slots": [],
       "animations": {"run": {"bones": {"a": {"rotate": [{"time": 0.5}, {"time": 0.2}]}}}}})",
     "animations.run.bones.a.rotate[1].time: keys must be in time order"},
    {"UnknownEase", R"({"bones": [{"name": "a"}], "slots": [],
       "animations": {"run": {"bones": {"a": {"rotate": [{"time": 0, "ease": "bounce"}]}}}}})",
     "animations.run.bones.a.rotate[0].ease: unknown ease \"bounce\""},
    {"EmptyTimeline", R"({"bones": [{"name": "a"}], "slots": [],
       "animations": {"run": {"bones": {"a": {"scale": []}}}}})",
     "animations.run.bones.a.scale: a timeline needs at least one key"},
    {"KeyedAttachmentUnknown", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
       "animations": {"flash": {"slots": {"s": {"attachment": [{"time": 0, "name": "boom"}]}}}}})",
     "animations.flash.slots.s.attachment[0].name: slot has no attachment \"boom\""},
    {"UndeclaredEvent", R"({"bones": [{"name": "a"}], "slots": [],
       "animations": {"run": {"events": [{"time": 0.1, "name": "Step"}]}}})",
     "animations.run.events[0].name: no event \"Step\" in \"events\""},
    {"DurationShorterThanKeys", R"({"bones": [{"name": "a"}], "slots": [],
       "animations": {"run": {"duration": 0.5, "bones": {"a": {"rotate": [{"time": 1}]}}}}})",
     "animations.run.duration: is shorter than the last key"},
    {"NotJson", R"({"bones": [}")", "not valid JSON"},
};

class SkeletonJsonMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(SkeletonJsonMalformed, IsRefusedWithAMessageThatSaysWhere) {
  std::string error;
  // The third argument is the source name that Parse puts in front of its message.
  EXPECT_EQ(SkeletonJson::Parse(GetParam().json, error, "rig.json"), nullptr);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // With position 0, rfind can match only at the very start, so this is a "starts with" check.
  EXPECT_EQ(error.rfind("rig.json: ", 0), 0u) << error;
}

// The generator puts the case's name in the test name; without it the cases would only be
// numbered.
INSTANTIATE_TEST_SUITE_P(Cases, SkeletonJsonMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkeletonJson, KeysAreStoredOverTheSetupPoseAndShapesBecomeOutlines) {
  std::string error;
  const auto data = SkeletonJson::Parse(R"({
    "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 1, "y": 2, "rotation": 30, "scaleX": 2}],
    "slots": [{"name": "s", "bone": "arm", "attachment": "box", "color": "#ff000080"}],
    "attachments": {"s": {
      "box": {"type": "rectangle", "width": 2, "height": 1, "x": 1, "rotation": 90},
      "limb": {"type": "capsule", "from": [0, 0], "to": [0, -1], "radius": 0.2, "radiusTo": 0.1},
      "pic": {"type": "image", "path": "pics/a.png", "width": 1, "height": 2},
      "face": {"type": "group", "x": 1, "color": "#0000ff", "parts": [
        {"type": "circle", "radius": 0.5},
        {"type": "rectangle", "width": 0.2, "height": 0.1, "y": 0.2, "color": "#ffffff"}]}}},
    "events": {"Step": {"int": 3, "string": "left"}},
    "animations": {"wave": {
      "bones": {"arm": {"rotate": [{"time": 0, "value": 10}], "translate": [{"time": 0.2, "x": 1}],
                        "scale": [{"time": 0.4, "x": 0.5, "y": 3}]}},
      "events": [{"time": 0.6, "name": "Step", "string": "right"}, {"time": 0.1, "name": "Step"}]}}})",
                                        error, "rig.json", "/data/anim");
  ASSERT_TRUE(data) << error;
  const Animation& wave = *data->FindAnimation("wave");
  EXPECT_FLOAT_EQ(wave.duration, 0.6f);
  ASSERT_EQ(wave.timelines.size(), 3u);
  EXPECT_FLOAT_EQ(wave.timelines[0].values[0], 40.0f);  // 30 + 10
  EXPECT_TRUE(wave.timelines[0].angle);
  EXPECT_FLOAT_EQ(wave.timelines[1].values[0], 2.0f);   // x 1 + 1
  EXPECT_FLOAT_EQ(wave.timelines[1].values[1], 2.0f);   // y stays
  EXPECT_FLOAT_EQ(wave.timelines[2].values[0], 1.0f);   // scale x 2 * 0.5
  EXPECT_FLOAT_EQ(wave.timelines[2].values[1], 3.0f);
  ASSERT_EQ(wave.events.size(), 2u);
  EXPECT_FLOAT_EQ(wave.events[0].time, 0.1f);  // in time order
  EXPECT_EQ(wave.events[0].stringValue, "left");
  EXPECT_EQ(wave.events[1].stringValue, "right");
  EXPECT_EQ(wave.events[1].intValue, 3);

  const SlotData& slot = data->slots()[0];
  const SkinAttachment& box = data->defaultSkin().attachments[0][static_cast<size_t>(slot.FindAttachment("box"))];
  ASSERT_EQ(box.data->parts.size(), 1u);
  ASSERT_EQ(box.data->parts[0].points.size(), 4u);
  // 2 x 1 turned a quarter and moved 1 along x: x spans 0.5..1.5, y spans -1..1.
  for (const Vec2 p : box.data->parts[0].points) {
    EXPECT_NEAR(std::fabs(p.x - 1.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(p.y), 1.0f, 1e-5f);
  }
  const SkinAttachment& limb = data->defaultSkin().attachments[0][static_cast<size_t>(slot.FindAttachment("limb"))];
  EXPECT_GT(limb.data->parts[0].points.size(), 8u);
  const SkinAttachment& pic = data->defaultSkin().attachments[0][static_cast<size_t>(slot.FindAttachment("pic"))];
  EXPECT_TRUE(pic.data->isImage());
  EXPECT_EQ(pic.data->image, "/data/anim/pics/a.png");
  // A group: each part in its own colour (the group's by default), all placed by the group.
  const SkinAttachment& face = data->defaultSkin().attachments[0][static_cast<size_t>(slot.FindAttachment("face"))];
  ASSERT_EQ(face.data->parts.size(), 2u);
  EXPECT_EQ(face.colors, (std::vector<Color>{{0, 0, 255, 255}, {255, 255, 255, 255}}));
  EXPECT_NEAR(face.data->parts[1].points[0].x, 0.9f, 1e-5f);
  EXPECT_NEAR(face.data->parts[1].points[0].y, 0.15f, 1e-5f);
  EXPECT_EQ(data->setupPose()[static_cast<size_t>(data->SlotProperty(0)) + 3], 128.0f / 255.0f);
}

TEST(SkeletonJson, LoadNamesTheFile) {
  std::string error;
  EXPECT_EQ(SkeletonJson::Load("/nonexistent/rig.json", error), nullptr);
  EXPECT_EQ(error, "cannot read /nonexistent/rig.json");
  // The process id keeps test runs going on at the same time from sharing one file.
  const auto file = std::filesystem::temp_directory_path() / ("orvane-rig-" + std::to_string(getpid()) + ".json");
  // The stream is a temporary that closes at the end of this statement, so the text is written out
  // before Load reads it. The rig is sound except for the extra field "bone".
  std::ofstream(file) << R"({"bones": [{"name": "a"}], "slots": [], "bone": 1})";
  EXPECT_EQ(SkeletonJson::Load(file, error), nullptr);
  // error still held the text of the first Load. Finding the new message at position 0 shows that
  // it is replaced, not added to.
  EXPECT_EQ(error.rfind(file.string() + ": bone: unknown field", 0), 0u) << error;
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace Engine
