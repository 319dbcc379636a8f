/*
 * Checks the conversion between world units and screen pixels, first on the bare projection and
 * then through a camera in a scene. The projection takes a centre, half the visible height and a
 * screen size, and the tests compare its results with values worked out by hand or by a second
 * formula. The camera tests add which camera counts as the main one, and that its position,
 * orthographic size and the renderer's size feed the same conversion.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Projection.h"

namespace Engine {
namespace {

struct ProjectionCase {
  Vec2 center;
  // Half the visible height in world units. The visible width follows from the screen's aspect
  // ratio.
  float halfHeight;
  int width;
  int height;
};

// Named by its inputs, e.g. "centre3,-2_half5_1280x720".
void PrintTo(const ProjectionCase& c, std::ostream* os) {
  *os << "centre" << c.center.x << "," << c.center.y << "_half" << c.halfHeight << "_" << c.width << "x"
      << c.height;
}

class RenderProjection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(RenderProjection, CornersAndCentreAndRoundTrip) {
  const auto& c = GetParam();
  const Projection projection(c.center, c.halfHeight, c.width, c.height);
  const float w = static_cast<float>(c.width);
  const float h = static_cast<float>(c.height);
  // A half height of 5 shows 10 units, so 720 pixels give 72 pixels per unit.
  EXPECT_FLOAT_EQ(projection.pixelsPerUnit(), h / (2.0f * c.halfHeight));

  // The camera centre is the middle of the screen; the bottom-left corner is half a view down and left.
  const Vec3 middle = projection.WorldToScreenPoint(Vec3(c.center, 7.0f));
  EXPECT_NEAR(middle.x, w / 2, 1e-3f);
  EXPECT_NEAR(middle.y, h / 2, 1e-3f);
  // Depth passes through unchanged in both directions, whatever the scale.
  EXPECT_FLOAT_EQ(middle.z, 7.0f);
  const Vec3 corner = projection.ScreenToWorldPoint(Vec3(0.0f, 0.0f, -3.0f));
  // Half the visible width is the half height times the aspect ratio: 5 at 1280 by 720 gives about
  // 8.89, so the first case has its corner at (-8.89, -5).
  EXPECT_NEAR(corner.x, c.center.x - c.halfHeight * w / h, 1e-3f);
  EXPECT_NEAR(corner.y, c.center.y - c.halfHeight, 1e-3f);
  EXPECT_FLOAT_EQ(corner.z, -3.0f);

  // The point at x -40 is outside the view in every case, so the round trip also shows that
  // results are not clamped to the screen.
  for (const Vec3 world : {Vec3(1.25f, -2.5f, 0.0f), Vec3(-40.0f, 13.0f, 2.0f), Vec3(c.center, 0.0f)}) {
    const Vec3 back = projection.ScreenToWorldPoint(projection.WorldToScreenPoint(world));
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.y, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(RenderCases, RenderProjection,
                         ::testing::Values(ProjectionCase{{0.0f, 0.0f}, 5.0f, 1280, 720},
                                           ProjectionCase{{3.0f, -2.0f}, 5.0f, 1280, 720},
                                           ProjectionCase{{-10.0f, 4.5f}, 12.5f, 800, 600},
                                           ProjectionCase{{0.0f, 0.0f}, 1.0f, 64, 64}));

TEST(RenderCamera, MainIsTheFirstActiveEnabledCamera) {
  Application app;
  Scene& scene = app.scene();
  // A scene without cameras gives null rather than a default one.
  EXPECT_EQ(Camera::Main(scene), nullptr);
  // The two unusable cameras are created first, so merely taking the earliest would pick the wrong
  // one. The extra camera after the expected one checks that the earlier usable camera wins.
  Object& inactive = scene.CreateObject("Off");
  inactive.AddComponent<Camera>();
  inactive.SetActive(false);
  Object& disabled = scene.CreateObject("Disabled");
  disabled.AddComponent<Camera>().SetEnabled(false);
  Object& first = scene.CreateObject("First");
  Camera& firstCamera = first.AddComponent<Camera>();
  scene.CreateObject("Second").AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(scene), &firstCamera);
}

TEST(RenderCamera, ProjectsThroughItsPositionOnTheApplicationSurface) {
  ApplicationOptions options;
  // The null renderer draws nothing but supplies the 800 by 600 size that the camera projects
  // onto.
  options.renderer = std::make_unique<NullRenderer>(800, 600);
  Application app(std::move(options));
  Object& object = app.scene().CreateObject("Camera");
  object.transform().SetPosition(Vec3(10.0f, 5.0f, -10.0f));
  Camera& camera = object.AddComponent<Camera>();
  camera.orthographicSize = 3.0f;
  // 600 px show 6 units: 100 px per unit, centred on (10, 5).
  const Vec3 world = camera.ScreenToWorldPoint(Vec3(500.0f, 400.0f, 10.0f));
  // The pixel is 100 right of and 100 above the screen's middle at (400, 300), which is one unit
  // each way from (10, 5).
  EXPECT_NEAR(world.x, 11.0f, 1e-4f);
  EXPECT_NEAR(world.y, 6.0f, 1e-4f);
  const Vec3 screen = camera.WorldToScreenPoint(Vec3(8.0f, 2.0f, 0.0f));
  // Two units left of the camera is 400 - 200 = 200, and three units below it is 300 - 300 = 0,
  // the bottom edge.
  EXPECT_NEAR(screen.x, 200.0f, 1e-3f);
  EXPECT_NEAR(screen.y, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace Engine
