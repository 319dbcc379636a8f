// Layer names and masks.
#include <gtest/gtest.h>

#include "engine/physics/Layers.h"

namespace Engine {
namespace {

TEST(PhysicsLayers, FixedLayersKeepTheirNames) {
  Layers layers;
  EXPECT_EQ(layers.NameToLayer("Default"), 0);
  EXPECT_EQ(layers.NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(layers.LayerToName(2), "Ignore Raycast");
  // Layers 0 and 2 refuse a new name even when nobody else uses it, and a refused call leaves the
  // old name in place.
  EXPECT_FALSE(layers.SetName(0, "Ground"));
  EXPECT_FALSE(layers.SetName(2, "Ground"));
  EXPECT_EQ(layers.LayerToName(0), "Default");
}

TEST(PhysicsLayers, NamingAndMasks) {
  Layers layers;
  EXPECT_TRUE(layers.SetName(8, "Ground"));
  EXPECT_TRUE(layers.SetName(31, "Players"));
  EXPECT_FALSE(layers.SetName(9, "Ground")) << "names are unique";
  // Layers run from 0 to 31, one for each bit of a mask, so 32 and -1 are refused.
  EXPECT_FALSE(layers.SetName(32, "Far"));
  EXPECT_FALSE(layers.SetName(-1, "Far"));
  EXPECT_EQ(layers.NameToLayer("Ground"), 8);
  EXPECT_EQ(layers.NameToLayer("Nothing"), -1);
  EXPECT_EQ(layers.NameToLayer(""), -1) << "unnamed layers are not found by an empty name";
  // Asking for the name of a layer out of range gives an empty string and no error.
  EXPECT_EQ(layers.LayerToName(40), "");
  // A name that no layer has adds no bit and does not spoil the rest of the mask.
  EXPECT_EQ(layers.GetMask({"Ground", "Players", "Unknown"}).value(), (1u << 8) | (1u << 31));
  EXPECT_TRUE(layers.SetName(8, "Floor"));
  // Renaming layer 8 drops its old name, which no longer finds anything.
  EXPECT_EQ(layers.NameToLayer("Ground"), -1);
}

TEST(PhysicsLayers, MaskMembership) {
  struct Case {
    LayerMask mask;
    int layer;
    bool contained;
  };
  // A layer outside 0 to 31 makes an empty mask and is contained in none, not even Everything.
  // Of(40) is asked about layer 8 because a plain shift by 40 wraps to 40 - 32 = 8 on some
  // processors.
  const Case cases[] = {
      {LayerMask::DefaultRaycastLayers(), 0, true},  {LayerMask::DefaultRaycastLayers(), 2, false},
      {LayerMask::DefaultRaycastLayers(), 31, true}, {LayerMask::Everything(), 2, true},
      {LayerMask::Of(5), 5, true},                   {LayerMask::Of(5), 4, false},
      {LayerMask::Of(40), 8, false},                 {LayerMask::Everything(), 32, false},
      {LayerMask(), 0, false},                       {LayerMask::Of(1) | LayerMask::Of(3), 3, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.mask.Contains(c.layer), c.contained) << c.mask.value() << " " << c.layer;
}

}  // namespace
}  // namespace Engine
