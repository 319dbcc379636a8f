// The damage circle as a player sees it, drawn off-screen: the world inside untouched, outside tinted and the
// tint breathing, a stronger band at the wall with a faint light just inside it, from inside the circle and from
// far outside it alike. With ORVANE_LOOK_DIR set, the frames are saved as PNGs.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/harness/OffscreenView.h"
#include "game/match/ZoneCircleRenderer.h"

namespace Orvane {
namespace {

using Engine::Color;
using Engine::Vec2;
using Testing::OffscreenView;

int Redness(Color c) { return c.r - (c.g + c.b) / 2; }

class ZoneCircleLook : public ::testing::Test {
 protected:
  ZoneCircleLook() {
    Engine::Application::Scope scope(view.app());
    Engine::Object& circle = view.scene().CreateObject("circle");
    circle.transform().SetLocalScale({6.0f, 6.0f, 1.0f});  // a radius of 3
    ring = &circle.AddComponent<ZoneCircleRenderer>();
    ring->color = {255, 96, 104, 240};
    ring->outside = {200, 24, 56, 86};
    ring->edge = {255, 60, 80, 150};
    ring->band = 0.9f;
    ring->inner = {255, 90, 100, 70};
    ring->innerBand = 0.45f;
    ring->pulse = 0.35f;
    ring->pulsePeriod = 1.6f;
  }

  OffscreenView view{320, 180};
  ZoneCircleRenderer* ring = nullptr;
};

TEST_F(ZoneCircleLook, InsideIsUntouchedOutsideIsTintedAndTheWallStandsOut) {
  view.View({0.0f, 0.0f}, 4.5f);
  EXPECT_EQ(view.At({0.0f, 0.0f}), OffscreenView::kBackground) << "inside";
  EXPECT_EQ(view.At({1.5f, 1.0f}), OffscreenView::kBackground);
  const Color far = view.At({6.5f, 3.5f});
  EXPECT_GT(Redness(far), Redness(OffscreenView::kBackground) + 15) << "outside, tinted";
  EXPECT_GT(Redness(view.At({3.3f, 0.0f})), Redness(far) + 10) << "the band at the wall";
  EXPECT_GT(Redness(view.At({-2.85f, 0.0f})), Redness(OffscreenView::kBackground)) << "a light just inside";
  EXPECT_TRUE(view.SaveIfAsked("orvane-zone-circle.png"));
}

TEST_F(ZoneCircleLook, TheOutsideBreathes) {
  view.View({0.0f, 0.0f}, 4.5f);
  EXPECT_NEAR(ring->pulseLevel(), 1.0f, 0.01f);
  const Color strong = view.At({6.5f, 3.5f});
  view.View({0.0f, 0.0f}, 4.5f, 48);  // half a period on
  EXPECT_NEAR(ring->pulseLevel(), 0.65f, 0.01f);
  const Color dipped = view.At({6.5f, 3.5f});
  EXPECT_LT(Redness(dipped), Redness(strong)) << "the tint dips";
  EXPECT_GT(Redness(dipped), Redness(OffscreenView::kBackground)) << "but stays";
  view.View({0.0f, 0.0f}, 4.5f, 48);
  EXPECT_NEAR(Redness(view.At({6.5f, 3.5f})), Redness(strong), 2) << "and comes back a period later";
}

TEST_F(ZoneCircleLook, FromFarOutsideTheWholeViewIsTinted) {
  view.View({40.0f, 10.0f}, 4.5f);
  for (const Vec2 at :
       {Vec2(40.0f, 10.0f), Vec2(32.5f, 6.0f), Vec2(47.5f, 14.0f), Vec2(32.5f, 14.0f), Vec2(47.5f, 6.0f)}) {
    EXPECT_GT(Redness(view.At(at)), Redness(OffscreenView::kBackground) + 15) << at.x << ", " << at.y;
  }
  EXPECT_TRUE(view.SaveIfAsked("orvane-zone-outside.png"));
}

}  // namespace
}  // namespace Orvane
