#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonJson.h"

namespace Engine {
namespace {

// Uses EXPECT because GoogleTest's ASSERT macros return without a value and don't compile in a
// function that returns one. A rig that fails to parse is recorded as a failure and comes back
// null.
std::shared_ptr<const SkeletonData> Rig(const std::string& json) {
  std::string error;
  auto data = SkeletonJson::Parse(json, error, "rig.json");
  EXPECT_TRUE(data) << error;
  return data;
}

// Turns go through sines and cosines, so positions are compared within a tolerance and not
// exactly.
void ExpectNear(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

TEST(Skeleton, BoneChainComposesParentTransformsInOrder) {
  // root at (1, 2) turned 90 degrees; arm 2 along it, turned back and stretched x2 along its own x; hand 1 on.
  Skeleton skeleton(Rig(R"({"bones": [
      {"name": "root", "x": 1, "y": 2, "rotation": 90},
      {"name": "arm", "parent": "root", "x": 2, "rotation": -90, "scaleX": 2},
      {"name": "hand", "parent": "arm", "x": 1}], "slots": []})"));
  const SkeletonData& data = skeleton.data();
  const int root = data.FindBone("root");
  const int arm = data.FindBone("arm");
  const int hand = data.FindBone("hand");
  // There is no UpdateWorldTransform call before this, so construction already has to fill the
  // world transforms. Turned by 90 degrees, (1, 0) becomes (0, 1), and the root's (1, 2) makes it
  // (1, 3).
  ExpectNear(skeleton.world(root).Apply(Vec2(1, 0)), {1, 3});
  ExpectNear(skeleton.world(arm).Apply(Vec2(0, 0)), {1, 4});
  EXPECT_NEAR(skeleton.WorldRotation(arm), 0.0f, 1e-4f);
  ExpectNear(skeleton.world(hand).Apply(Vec2(0, 0)), {3, 4});  // 1 along the stretched arm is 2
  ExpectNear(skeleton.world(hand).Apply(Vec2(0, 1)), {3, 5});  // the stretch is along x only

  // Turning the root carries the whole chain round it.
  skeleton.boneRotation(root) = 180.0f;
  skeleton.UpdateWorldTransform();
  // The arm's 2 along x now points left, 1 - 2 = -1. Its own turn becomes 180 - 90 = 90, so the
  // hand lies 2 above it, at (-1, 4).
  ExpectNear(skeleton.world(arm).Apply(Vec2(0, 0)), {-1, 2});
  ExpectNear(skeleton.world(hand).Apply(Vec2(0, 0)), {-1, 4});
  EXPECT_NEAR(skeleton.WorldRotation(hand), 90.0f, 1e-4f);

  skeleton.SetToSetupPose();
  // Going back to the setup pose also needs this call before world positions are read.
  skeleton.UpdateWorldTransform();
  ExpectNear(skeleton.world(hand).Apply(Vec2(0, 0)), {3, 4});
}

TEST(Skeleton, SkinsSwapAttachmentsAndTheirPaletteColours) {
  Skeleton skeleton(Rig(R"({
    "palette": {"body": "#ffffff"},
    "bones": [{"name": "root"}],
    "slots": [{"name": "head", "bone": "root", "attachment": "round"},
              {"name": "hat", "bone": "root", "attachment": "cap"}],
    "attachments": {
      "head": {"round": {"type": "group", "parts": [{"type": "circle", "radius": 0.5, "color": "@body"},
                                                     {"type": "circle", "radius": 0.7, "color": "@body/40"}]},
               "square": {"type": "rectangle", "width": 1, "height": 1, "color": "@body"}},
      "hat": {"cap": {"type": "rectangle", "width": 1, "height": 0.2, "color": "#102030"}}},
    "skins": {
      "Blue": {"palette": {"body": "#0000ff"}, "slots": {"head": "square", "hat": null}},
      "Horned": {"attachments": {"hat": {"horns": {"type": "polygon", "points": [[0, 0], [1, 0], [0.5, 1]]}}},
                 "slots": {"hat": "horns"}}}})"));
  const SkeletonData& data = skeleton.data();
  const int head = data.FindSlot("head");
  const int hat = data.FindSlot("hat");
  ASSERT_NE(skeleton.attachment(head), nullptr);
  EXPECT_EQ(skeleton.attachment(head)->data->name, "round");
  EXPECT_EQ(skeleton.attachment(head)->colors[0], Color::White());

  ASSERT_TRUE(skeleton.SetSkin("Blue"));
  EXPECT_EQ(skeleton.attachment(head)->data->name, "square");
  EXPECT_EQ(skeleton.attachment(head)->colors[0], (Color{0, 0, 255, 255}));
  ASSERT_TRUE(skeleton.SetAttachment("head", "round"));
  EXPECT_EQ(skeleton.attachment(head)->colors[1], (Color{0, 0, 255, 0x40}));  // its glow: the palette colour, faint
  EXPECT_EQ(skeleton.attachment(hat), nullptr);
  // An attachment of the default skin, recoloured by this skin's palette.
  EXPECT_EQ(skeleton.attachment(head)->colors[0], (Color{0, 0, 255, 255}));

  ASSERT_TRUE(skeleton.SetSkin("Horned"));
  EXPECT_EQ(skeleton.attachment(head)->data->name, "round");
  EXPECT_EQ(skeleton.attachment(hat)->data->name, "horns");
  // "horns" belongs to one skin: the others have nothing under that name.
  ASSERT_TRUE(skeleton.SetSkin("Blue"));
  ASSERT_TRUE(skeleton.SetAttachment("hat", "horns"));
  EXPECT_EQ(skeleton.attachment(hat), nullptr);

  EXPECT_FALSE(skeleton.SetSkin("Nobody"));
  EXPECT_EQ(skeleton.skin().name, "Blue");
  EXPECT_FALSE(skeleton.SetAttachment("hat", "crown"));
  EXPECT_FALSE(skeleton.SetAttachment("tail", ""));
  EXPECT_TRUE(skeleton.SetAttachment("hat", ""));
  EXPECT_EQ(skeleton.attachment(hat), nullptr);
}

TEST(Skeleton, DrawColourMultipliesSlotAndTintThenFlashCovers) {
  Skeleton skeleton(Rig(R"({"bones": [{"name": "root"}],
    "slots": [{"name": "body", "bone": "root", "color": "#808080"},
              {"name": "shadow", "bone": "root", "flash": false}]})"));
  const SkeletonData& data = skeleton.data();
  const Color base{200, 100, 50, 255};
  EXPECT_EQ(skeleton.DrawColor(0, base), (Color{100, 50, 25, 255}));
  float* tint = &skeleton.pose()[static_cast<size_t>(data.tintProperty())];
  tint[3] = 0.5f;
  EXPECT_EQ(skeleton.DrawColor(0, base).a, 128);
  float* flash = &skeleton.pose()[static_cast<size_t>(data.flashProperty())];
  flash[0] = flash[1] = flash[2] = 1.0f;
  flash[3] = 1.0f;
  EXPECT_EQ(skeleton.DrawColor(0, base), (Color{255, 255, 255, 128}));
  EXPECT_EQ(skeleton.DrawColor(1, base), (Color{200, 100, 50, 128}));  // faded with the rest, never flashed
}

}  // namespace
}  // namespace Engine
