#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <ostream>

#include "base/log/LogCapture.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GlowRenderer.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/ui/UIImage.h"
#include "engine/render/ui/UIText.h"

namespace Engine {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kHalfHeight = 5.0f;
// The view is 10 units high on 240 rows, so one unit is 24 pixels. ScreenOf({1, 0}) is therefore
// (184, 120). A larger world y gives a larger row, as no axis is flipped.
constexpr float kPixelsPerUnit = kHeight / (2 * kHalfHeight);
// Differs from black and from the three pure colours, so a pixel equal to it shows that the camera
// cleared the screen and nothing was drawn there.
constexpr Color kBackground{20, 30, 40, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

// Screen pixel of a world point for the fixture's camera at the origin.
Vec2 ScreenOf(Vec2 world) { return world * kPixelsPerUnit + Vec2(kWidth / 2.0f, kHeight / 2.0f); }

class RenderSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null renderer is a fatal failure here, which makes GoogleTest skip the test body, so the
    // tests can use renderer_ without checking it.
    SdlRendererOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    auto renderer = SdlRenderer::Create(options);
    ASSERT_NE(renderer, nullptr);
    // The raw pointer has to be taken before the unique_ptr moves into the application options.
    // The application owns the renderer from then on, and this pointer stays usable only as long
    // as app_ lives.
    renderer_ = renderer.get();
    ApplicationOptions appOptions;
    appOptions.renderer = std::move(renderer);
    app_ = std::make_unique<Application>(std::move(appOptions));
    Camera& camera = scene().CreateObject("Main Camera").AddComponent<Camera>();
    // Half the visible height in world units. It must equal kHalfHeight, or ScreenOf would no
    // longer land on the drawn shapes.
    camera.orthographicSize = kHalfHeight;
    camera.backgroundColor = kBackground;
    // The process id and the test name keep the files of tests that run at the same time apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("orvane-render-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Destroying the application also destroys the renderer it owns, so renderer_ must not be used
    // after this line.
    app_.reset();
    std::filesystem::remove_all(dir_);
  }

  Scene& scene() { return app_->scene(); }
  // Advances the application by a sixtieth of a second and draws, so six calls make 0.1 s of
  // simulated time.
  void Frame() { app_->Tick(1.0 / 60.0); }
  // Fractions are cut off, not rounded: ScreenOf({0.9, 0.9}) is (181.6, 141.6) and reads pixel
  // (181, 141).
  Color At(Vec2 screen) const { return renderer_->ReadPixel(static_cast<int>(screen.x), static_cast<int>(screen.y)); }

  // Returns the component inside the scene, so a test can set the size, radius or points
  // afterwards. Those values count as long as they are set before the next Frame.
  ShapeRenderer& Shape(Vec2 at, ShapeRenderer::Kind kind, Color color, int order = 0) {
    Object& object = scene().CreateObject("Shape");
    object.transform().SetPosition(Vec3(at, 0.0f));
    auto& shape = object.AddComponent<ShapeRenderer>();
    shape.kind = kind;
    shape.color = color;
    shape.sortingOrder = order;
    return shape;
  }

  // A 4x2 image: left half red, right half green.
  std::string WriteHalvesPng() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    // Each half is two columns wide, so sampling the middle of a half stays clear of the border
    // between the colours.
    SDL_Rect left{0, 0, 2, 2};
    SDL_Rect right{2, 0, 2, 2};
    SDL_FillRect(surface, &left, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    SDL_FillRect(surface, &right, SDL_MapRGBA(surface->format, 0, 255, 0, 255));
    const std::string path = (dir_ / "halves.png").string();
    // A non-fatal check, because GoogleTest's fatal assertions need a function that returns void
    // and this one returns the path.
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    return path;
  }

  // Mean x of the pixels in the box whose colour is near `color`; -1 when there is none.
  float MeanXOf(Color color, Vec2 min, Vec2 max) const {
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y) {
      for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x) {
        const Color c = renderer_->ReadPixel(x, y);
        // Adds up the differences of the three colour channels and ignores alpha. Softened glyph
        // edges still count: (10, 240, 10) is 35 away from pure green. The background is 305 away
        // from pure red and does not.
        if (std::abs(c.r - color.r) + std::abs(c.g - color.g) + std::abs(c.b - color.b) < 60) {
          sum += x;
          ++count;
        }
      }
    }
    // Guards the division when nothing matched. The -1 lies left of the screen, so callers can
    // tell it from a real position.
    return count ? static_cast<float>(sum / count) : -1.0f;
  }

  // Borrowed from app_, which owns the renderer.
  SdlRenderer* renderer_ = nullptr;
  std::unique_ptr<Application> app_;
  std::filesystem::path dir_;
};

// The options do not ask for an offscreen surface. The renderer still reports one, since no
// display is available, and keeps the requested size.
TEST_F(RenderSdl, NoDisplayUnderTheOffscreenDriverGivesASurface) {
  EXPECT_FALSE(SdlRenderer::DisplayAvailable());
  SdlRendererOptions options;
  options.width = 64;
  options.height = 32;
  auto renderer = SdlRenderer::Create(options);
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(renderer->offscreen());
  EXPECT_EQ(renderer->width(), 64);
  EXPECT_EQ(renderer->height(), 32);
}

TEST_F(RenderSdl, InvalidSizeIsRefused) {
  // The capture has to exist before Create runs, because the message is logged during that call.
  Base::LogCapture capture(Application::CurrentLog());
  SdlRendererOptions options;
  options.width = 0;
  EXPECT_EQ(SdlRenderer::Create(options), nullptr);
  EXPECT_TRUE(capture.Contains("invalid surface size"));
}

TEST_F(RenderSdl, BoxAtTheCameraCentreAndACircleBesideIt) {
  // A size of 2 reaches 1 unit from the centre, so 0.9 is inside and 1.1 outside. These samples
  // sit more than two pixels from the edge, which keeps them independent of how the edge pixel
  // itself is rounded.
  Shape({0.0f, 0.0f}, ShapeRenderer::Kind::Rectangle, kRed).size = Vec2(2.0f);
  Shape({4.0f, 0.0f}, ShapeRenderer::Kind::Circle, kBlue).radius = 1.0f;
  Frame();
  EXPECT_EQ(At(ScreenOf({0.0f, 0.0f})), kRed);
  EXPECT_EQ(At(ScreenOf({0.9f, 0.9f})), kRed);
  EXPECT_EQ(At(ScreenOf({1.1f, 0.0f})), kBackground);
  EXPECT_EQ(At(ScreenOf({4.0f, 0.0f})), kBlue);
  EXPECT_EQ(At(ScreenOf({4.0f, 0.9f})), kBlue);
  // The offset (0.8, 0.8) is about 1.13 from the circle's centre, more than its radius of 1.
  EXPECT_EQ(At(ScreenOf({4.8f, 0.8f})), kBackground);  // inside the bounding box, outside the circle
  EXPECT_EQ(At({5.0f, kHeight - 5.0f}), kBackground);
}

TEST_F(RenderSdl, StackedRectanglesMeetWithoutSeamsOrOverlap) {
  constexpr int kBands = 12;
  constexpr float kBandHeight = 0.1375f;  // 3.3 pixels: edges fall between pixels
  // Band i is centred half a band above its lower edge, so neighbours share an edge exactly. The
  // first spans rows 96 to 99.3 and the next 99.3 to 102.6.
  for (int i = 0; i < kBands; ++i) {
    // Half transparent on purpose. Red drawn once over the background gives a red channel of about
    // 138, drawn twice about 197, and a gap leaves 20, so both kinds of error change the colour.
    auto& band = Shape({0.0f, -1.0f + kBandHeight * (i + 0.5f)}, ShapeRenderer::Kind::Rectangle,
                       Color{255, 0, 0, 128}, 0);
    band.size = Vec2(2.0f, kBandHeight);
  }
  Frame();
  const Vec2 bottom = ScreenOf({0.0f, -1.0f});
  const Vec2 top = ScreenOf({0.0f, -1.0f + kBandHeight * kBands});
  // One row above the lower edge, well inside the first band, serves as the reference for a single
  // layer.
  const Color once = At(bottom + Vec2(0.0f, 1.0f));
  EXPECT_NE(once, kBackground);
  // The first and last rows are left out, as the outer edges may be only partly covered. The stack
  // ends at row 135.6, so rows 97 to 133 are compared.
  for (int y = static_cast<int>(bottom.y) + 1; y < static_cast<int>(top.y) - 1; ++y) {
    EXPECT_EQ(renderer_->ReadPixel(kWidth / 2, y), once) << "row " << y;  // a seam or a doubled row differs
  }
}

TEST_F(RenderSdl, CameraPositionMovesTheView) {
  // The camera and the shape share x and y, so the shape must appear in the middle of the screen.
  // The untouched spot at (232, 168) lies 72 columns from it, far beyond the 12 pixels the box
  // reaches.
  scene().Find("Main Camera")->transform().SetPosition(Vec3(3.0f, 2.0f, -10.0f));
  Shape({3.0f, 2.0f}, ShapeRenderer::Kind::Rectangle, kGreen).size = Vec2(1.0f);
  Frame();
  EXPECT_EQ(At({kWidth / 2.0f, kHeight / 2.0f}), kGreen);
  EXPECT_EQ(At(ScreenOf({3.0f, 2.0f})), kBackground);  // where it would be with the camera at the origin
}

TEST_F(RenderSdl, WithoutACameraOnlyTheBackgroundAndWidgetsShow) {
  // The camera supplies the background colour, so without an active one the cleared screen is
  // black and not kBackground.
  scene().Find("Main Camera")->SetActive(false);
  Shape({0.0f, 0.0f}, ShapeRenderer::Kind::Rectangle, kRed).size = Vec2(4.0f);
  auto& image = scene().CreateObject("Image").AddComponent<UIImage>();
  // Anchor and pivot at zero put the widget's corner on pixel (0, 0), and it covers 10 by 10
  // pixels from there. Pixel (5, 5) is its middle.
  image.anchor = Vec2(0.0f);
  image.pivot = Vec2(0.0f);
  image.size = Vec2(10.0f);
  image.color = kBlue;
  Frame();
  EXPECT_EQ(At({kWidth / 2.0f, kHeight / 2.0f}), Color::Black());
  EXPECT_EQ(At({5.0f, 5.0f}), kBlue);
}

TEST_F(RenderSdl, OutlinesAndLinesLeaveTheInsideEmpty) {
  auto& outline = Shape({-3.0f, 0.0f}, ShapeRenderer::Kind::Rectangle, kRed);
  // The left side of the outline runs along x = -4, where the second sample looks.
  outline.size = Vec2(2.0f);
  outline.filled = false;
  outline.lineWidth = 0.2f;
  auto& line = Shape({3.0f, 0.0f}, ShapeRenderer::Kind::Line, kGreen);
  // Points are relative to the object at x = 3, so the line runs from (2, -1) to (4, 1) and passes
  // through (3.5, 0.5). The point (3.5, -0.5) is about 0.7 away from it, while the line reaches
  // only 0.1 to each side.
  line.points = {{-1.0f, -1.0f}, {1.0f, 1.0f}};
  line.lineWidth = 0.2f;
  Frame();
  EXPECT_EQ(At(ScreenOf({-3.0f, 0.0f})), kBackground);
  EXPECT_EQ(At(ScreenOf({-4.0f, 0.0f})), kRed);
  EXPECT_EQ(At(ScreenOf({3.0f, 0.0f})), kGreen);
  EXPECT_EQ(At(ScreenOf({3.5f, 0.5f})), kGreen);
  EXPECT_EQ(At(ScreenOf({3.5f, -0.5f})), kBackground);
}

TEST_F(RenderSdl, RotatedPolygonFollowsItsTransform) {
  auto& triangle = Shape({0.0f, 0.0f}, ShapeRenderer::Kind::Polygon, kRed);
  triangle.points = {{0.0f, 0.0f}, {3.0f, 0.0f}, {0.0f, 1.0f}};
  triangle.transform().SetRotation(Mathf::FromEulerZ(90.0f));  // now along +y
  Frame();
  // A quarter turn takes (x, y) to (-y, x), so this point comes from (2, 0.2) in the triangle's
  // own space, which is inside. The next check samples (2, 0.2) in the world, which would be red
  // if the rotation were ignored.
  EXPECT_EQ(At(ScreenOf({-0.2f, 2.0f})), kRed);
  EXPECT_EQ(At(ScreenOf({2.0f, 0.2f})), kBackground);
}

// A rectangle whose colour runs from red at the bottom to blue at the top, drawn through MeshBuilder.
class GradientBar : public Renderable {
 public:
  void Draw(Painter& painter, const Projection& projection) const override {
    // The mesh is started with this frame's projection, filled and then handed to the painter, in
    // that order. Doing it on each draw keeps the shape in step with the camera.
    mesh_.Begin(projection);
    mesh_.AddRect({-1.0f, -2.0f}, {1.0f, 2.0f}, kRed, kBlue);
    mesh_.Draw(painter);
  }

 private:
  mutable MeshBuilder mesh_;
};

// One-colour lines a fraction of a pixel thick, drawn through MeshBuilder, across and down the screen.
class ThinLines : public Renderable {
 public:
  void Draw(Painter& painter, const Projection& projection) const override {
    mesh_.Begin(projection);
    const float thin = 0.4f / kPixelsPerUnit;
    mesh_.AddRect({-3.0f, 1.03f}, {3.0f, 1.03f + thin}, kRed, kRed);
    mesh_.AddRect({2.07f, -3.0f}, {2.07f + thin, -2.0f}, kGreen, kGreen);
    mesh_.Draw(painter);
  }

 private:
  mutable MeshBuilder mesh_;
};

TEST_F(RenderSdl, ALineThinnerThanAPixelStillShowsOnePixelThick) {
  scene().CreateObject("Lines").AddComponent<ThinLines>();
  Frame();
  int across = 0;
  int down = 0;
  for (int y = 0; y < kHeight; ++y) across += At({kWidth / 2.0f, y + 0.5f}) == kRed;
  for (int x = 0; x < kWidth; ++x) down += At({x + 0.5f, ScreenOf({0.0f, -2.5f}).y}) == kGreen;
  EXPECT_EQ(across, 1);
  EXPECT_EQ(down, 1);
}

TEST_F(RenderSdl, MeshColoursBlendBetweenTheirPoints) {
  scene().CreateObject("Bar").AddComponent<GradientBar>();
  Frame();
  // The bar is 4 units high, so y = -1.8 is 5 percent of the way up: about 242 red and 13 blue.
  // The top sample mirrors this and the middle is about half of each. The limits leave room for
  // rounding.
  const Color low = At(ScreenOf({0.0f, -1.8f}));
  const Color middle = At(ScreenOf({0.0f, 0.0f}));
  const Color high = At(ScreenOf({0.0f, 1.8f}));
  EXPECT_GT(low.r, 200);
  EXPECT_LT(low.b, 55);
  EXPECT_GT(high.b, 200);
  EXPECT_LT(high.r, 55);
  EXPECT_NEAR(middle.r, 128, 20);
  EXPECT_NEAR(middle.b, 128, 20);
  EXPECT_EQ(At(ScreenOf({1.2f, 0.0f})), kBackground);
}

TEST_F(RenderSdl, GlowFadesFromItsCentreToNothingAtItsRadius) {
  auto& disc = scene().CreateObject("Glow").AddComponent<GlowRenderer>();
  // The disc ends at x = 2 and the ring is centred at 4.5 with an outer reach well short of that,
  // so neither light touches the other's samples.
  disc.radius = 2.0f;
  disc.color = Color{255, 255, 255, 255};
  auto& ring = scene().CreateObject("Ring").AddComponent<GlowRenderer>();
  ring.transform().SetPosition({4.5f, 0.0f, 0.0f});
  ring.transform().SetLocalScale({0.5f, 0.5f, 1.0f});  // a ring of radius 1 and width 0.5
  ring.radius = 2.0f;
  ring.ring = 1.0f;
  ring.color = kGreen;
  Frame();
  const int centre = At(ScreenOf({0.0f, 0.0f})).r;
  const int half = At(ScreenOf({1.0f, 0.0f})).r;
  const int rim = At(ScreenOf({1.9f, 0.0f})).r;
  EXPECT_GT(centre, 240);
  // Halfway out, the light must differ from both the centre and the rim by more than 60. A flat
  // disc with a hard edge would fail here.
  EXPECT_LT(half, centre - 60);
  EXPECT_GT(half, rim + 60);
  EXPECT_LT(rim, kBackground.r + 20);
  EXPECT_EQ(At(ScreenOf({2.2f, 0.0f})), kBackground);
  // The ring's radius of 2 is halved by the scale, so its brightest line crosses the x axis at 4.5
  // + 1 = 5.5.
  EXPECT_GT(At(ScreenOf({5.5f, 0.0f})).g, 200);        // on the ring
  EXPECT_EQ(At(ScreenOf({4.5f, 0.0f})), kBackground);  // inside it
  EXPECT_LT(At(ScreenOf({5.7f, 0.0f})).g, 200);        // fading outside it
}

TEST_F(RenderSdl, ParticlesDrawWhereTheyWereEmittedAndFade) {
  auto& dust = scene().CreateObject("Dust").AddComponent<ParticleSystem>();
  dust.transform().SetPosition({-2.0f, 0.0f, 0.0f});
  dust.settings.capacity = 4;
  dust.settings.speed = Vec2(0.0f);
  dust.settings.lifetime = Vec2(1.0f);
  dust.settings.size = Vec2(0.5f);
  dust.settings.soft = false;
  dust.settings.startColor = kRed;
  // Only alpha falls towards the end of the life. The red therefore sinks into the background
  // instead of turning black.
  dust.settings.endColor = Color{255, 0, 0, 0};
  // Emitted before the object moves, so the particle's start is x = -2 and nothing may show up at
  // the new position.
  dust.Emit(1);
  dust.transform().SetPosition({2.0f, 0.0f, 0.0f});  // particles stay in the world where they started
  Frame();
  const Color fresh = At(ScreenOf({-2.0f, 0.0f}));
  EXPECT_GT(fresh.r, 200);
  EXPECT_EQ(At(ScreenOf({2.0f, 0.0f})), kBackground);
  // Together with the first frame this makes 41 frames, about 0.68 s of a 1 s life. A linear fade
  // leaves about 32 percent opacity, a red channel near 94: clearly dimmer than fresh but still
  // above the background's 20.
  for (int i = 0; i < 40; ++i) Frame();
  const Color older = At(ScreenOf({-2.0f, 0.0f}));
  EXPECT_LT(older.r, fresh.r - 80);
  EXPECT_GT(older.r, kBackground.r);
}

TEST_F(RenderSdl, ParticlesFlyInTheMirroredDirectionOfAMirroredEmitter) {
  auto& sparks = scene().CreateObject("Sparks").AddComponent<ParticleSystem>();
  sparks.transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
  sparks.settings.angle = 0.0f;  // forward: +x unmirrored
  sparks.settings.spread = 0.0f;
  sparks.settings.speed = Vec2(30.0f);
  sparks.settings.lifetime = Vec2(1.0f);
  sparks.settings.size = Vec2(0.4f);
  sparks.settings.soft = false;
  // Equal start and end colours switch the fade off, so the strong green expected below does not
  // depend on the particle's age.
  sparks.settings.startColor = sparks.settings.endColor = kGreen;
  sparks.Emit(1);
  // The scale of -1 turns the direction to -x, and 30 units per second for 0.1 s leads to about x
  // = -3. The particle is 0.4 wide, so it covers that sample but not x = 3.
  for (int i = 0; i < 6; ++i) Frame();  // 0.1 s: about 3 units
  EXPECT_GT(At(ScreenOf({-3.0f, 0.0f})).g, 200);
  EXPECT_EQ(At(ScreenOf({3.0f, 0.0f})), kBackground);
}

// The first order goes to the green rectangle, created first, and the second to the red circle at
// the same place.
struct OrderCase {
  int firstOrder;
  int secondOrder;
  bool firstOnTop;
};

// Named by the two sorting orders, e.g. "first3_second3".
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << "first" << c.firstOrder << "_second" << c.secondOrder;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class RenderSdlOrder : public RenderSdl, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RenderSdlOrder, HigherSortingOrderDrawsOverTiesByCreation) {
  Shape({0.0f, 0.0f}, ShapeRenderer::Kind::Rectangle, kGreen, GetParam().firstOrder);
  Shape({0.0f, 0.0f}, ShapeRenderer::Kind::Circle, kRed, GetParam().secondOrder);
  Frame();
  // Both shapes cover the centre, so its colour tells which was drawn last. With orders 3 and 3
  // the later created circle wins, and with -1 against -5 the rectangle does, which shows that
  // negative orders compare by value.
  EXPECT_EQ(At(ScreenOf({0.0f, 0.0f})), GetParam().firstOnTop ? kGreen : kRed);
}

INSTANTIATE_TEST_SUITE_P(RenderCases, RenderSdlOrder,
                         ::testing::Values(OrderCase{1, 0, true}, OrderCase{0, 1, false}, OrderCase{3, 3, false},
                                           OrderCase{-1, -5, true}));

TEST_F(RenderSdl, WidgetsDrawOverTheWorldWhateverTheirOrder) {
  Shape({0.0f, 0.0f}, ShapeRenderer::Kind::Rectangle, kRed, 1000).size = Vec2(4.0f);
  auto& image = scene().CreateObject("Image").AddComponent<UIImage>();
  // Widget sizes are in pixels and world sizes in units. The image reaches 10 pixels from the
  // centre and the rectangle 2 units, or 48 pixels, so 15 pixels to the right only the rectangle
  // is left.
  image.size = Vec2(20.0f);
  image.color = kBlue;
  image.sortingOrder = -1000;
  Frame();
  EXPECT_EQ(At({kWidth / 2.0f, kHeight / 2.0f}), kBlue);
  EXPECT_EQ(At({kWidth / 2.0f + 15.0f, kHeight / 2.0f}), kRed);
}

TEST_F(RenderSdl, ImageFillShowsTheLeftPart) {
  auto& image = scene().CreateObject("Bar").AddComponent<UIImage>();
  image.size = Vec2(100.0f, 10.0f);
  image.color = kGreen;
  // The bar covers columns 110 to 210, and half of it ends at 160. The samples at 135 and 185 lie
  // in the middle of the filled and the empty part.
  image.fillAmount = 0.5f;
  Frame();
  const float y = kHeight / 2.0f;
  EXPECT_EQ(At({kWidth / 2.0f - 25.0f, y}), kGreen);
  EXPECT_EQ(At({kWidth / 2.0f + 25.0f, y}), kBackground);
  // Zero must draw nothing at all, so the column that was green in the previous frame shows the
  // background again.
  image.fillAmount = 0.0f;
  Frame();
  EXPECT_EQ(At({kWidth / 2.0f - 25.0f, y}), kBackground);
}

TEST_F(RenderSdl, WidgetsHangFromTheirAnchor) {
  auto& image = scene().CreateObject("Corner").AddComponent<UIImage>();
  // Anchor and pivot at 1 tie the widget's upper right corner to that of the screen. The offset of
  // -10 moves it inwards, so it covers columns 290 to 310 and rows 210 to 230. The samples hit its
  // middle, the margin beyond it and the area to its left.
  image.anchor = Vec2(1.0f, 1.0f);
  image.pivot = Vec2(1.0f, 1.0f);
  image.position = Vec2(-10.0f, -10.0f);
  image.size = Vec2(20.0f);
  image.color = kRed;
  Frame();
  EXPECT_EQ(At({kWidth - 20.0f, kHeight - 20.0f}), kRed);
  EXPECT_EQ(At({kWidth - 5.0f, kHeight - 5.0f}), kBackground);
  EXPECT_EQ(At({kWidth - 35.0f, kHeight - 20.0f}), kBackground);
}

// The colours named left and right are what the screen must show after flipping and tinting, not
// the colours in the file.
struct SpriteCase {
  bool flipX;
  Color tint;
  Color left;
  Color right;
};

// Named by the flip and the tint, e.g. "flipped_tint#ffffffff".
void PrintTo(const SpriteCase& c, std::ostream* os) {
  // The hexadecimal and fill settings would stay on the caller's stream, so both are saved here
  // and put back at the end. The width needs no restoring, as it applies to one output only.
  const auto flags = os->flags();
  const auto fill = os->fill();
  *os << (c.flipX ? "flipped" : "unflipped") << "_tint#" << std::hex << std::setfill('0');
  // The conversion to int makes the stream print a number. A uint8_t would be written as a
  // character.
  for (const uint8_t component : {c.tint.r, c.tint.g, c.tint.b, c.tint.a}) *os << std::setw(2) << int{component};
  os->flags(flags);
  os->fill(fill);
}

class RenderSdlSprite : public RenderSdl, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(RenderSdlSprite, DrawsTheImageFlippedAndTinted) {
  Object& object = scene().CreateObject("Sprite");
  auto& sprite = object.AddComponent<SpriteRenderer>();
  sprite.sprite = WriteHalvesPng();
  // Each half of the image is 2 units wide, so x = -1 and x = 1 are the middles of the halves and
  // x = 2.5 is outside.
  sprite.size = Vec2(4.0f, 2.0f);
  sprite.flipX = GetParam().flipX;
  sprite.color = GetParam().tint;
  Frame();
  EXPECT_EQ(At(ScreenOf({-1.0f, 0.0f})), GetParam().left);
  EXPECT_EQ(At(ScreenOf({1.0f, 0.0f})), GetParam().right);
  EXPECT_EQ(At(ScreenOf({2.5f, 0.0f})), kBackground);
}

INSTANTIATE_TEST_SUITE_P(RenderCases, RenderSdlSprite,
                         ::testing::Values(SpriteCase{false, Color::White(), kRed, kGreen},
                                           SpriteCase{true, Color::White(), kGreen, kRed},
                                           SpriteCase{false, Color{128, 255, 255, 255}, Color{128, 0, 0, 255},
                                                      kGreen}));

TEST_F(RenderSdl, ShapesAndImagesKeepTheirOrderWhateverFillsThem) {
  // Off-screen, shapes are filled straight into the surface while images go through SDL's blitter: one
  // drawn out of turn shows.
  Shape({0.0f, 0.0f}, ShapeRenderer::Kind::Rectangle, kBlue, 0).size = Vec2(6.0f, 4.0f);
  auto& sprite = scene().CreateObject("Sprite").AddComponent<SpriteRenderer>();
  sprite.sprite = WriteHalvesPng();
  sprite.size = Vec2(4.0f, 2.0f);
  sprite.sortingOrder = 1;
  Shape({1.0f, 0.0f}, ShapeRenderer::Kind::Circle, kBlue, 2).radius = 0.5f;
  Frame();
  EXPECT_EQ(At(ScreenOf({-1.0f, 0.0f})), kRed);    // the image over the rectangle
  EXPECT_EQ(At(ScreenOf({1.0f, 0.0f})), kBlue);    // the circle over the image
  EXPECT_EQ(At(ScreenOf({1.7f, 0.0f})), kGreen);   // the image beside the circle
  EXPECT_EQ(At(ScreenOf({0.0f, 1.5f})), kBlue);    // the rectangle beside the image
  EXPECT_EQ(At(ScreenOf({3.5f, 0.0f})), kBackground);
  // Without the image the rectangle shows again where it was.
  sprite.SetEnabled(false);
  Frame();
  EXPECT_EQ(At(ScreenOf({-1.0f, 0.0f})), kBlue);
}

TEST_F(RenderSdl, ImagesLoadOnceAndAMissingOneIsLoggedOnce) {
  const std::string halves = WriteHalvesPng();
  for (int i = 0; i < 3; ++i) {
    auto& sprite = scene().CreateObject("Sprite").AddComponent<SpriteRenderer>();
    sprite.sprite = halves;
  }
  scene().CreateObject("Missing").AddComponent<SpriteRenderer>().sprite = (dir_ / "nope.png").string();
  Base::LogCapture capture(app_->log());
  Frame();
  Frame();
  // Three sprites share one entry and the missing file takes the second. Keeping the failure in
  // the cache goes with the single log line over two frames, where each frame would otherwise try
  // the file again.
  EXPECT_EQ(renderer_->textureCache().size(), 2u);
  EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                          [](const std::string& line) { return line.find("nope.png") != std::string::npos; }),
            1);
}

TEST_F(RenderSdl, TextRunsKeepTheirColoursInOrder) {
  auto& text = scene().CreateObject("Text").AddComponent<TextRenderer>();
  text.text = "<color=red>MMMM</color><color=blue>MMMM</color>";
  text.fontSize = 1.5f;
  Frame();
  const Vec2 min(0.0f, kHeight / 2.0f - 30.0f);
  const Vec2 max(kWidth, kHeight / 2.0f + 30.0f);
  const float red = MeanXOf(kRed, min, max);
  const float blue = MeanXOf(kBlue, min, max);
  // MeanXOf gives -1 when the colour is absent. Without this check a missing red run would pass
  // the comparison with the middle below.
  ASSERT_GT(red, 0.0f);
  ASSERT_GT(blue, 0.0f);
  EXPECT_LT(red, kWidth / 2.0f);
  EXPECT_GT(blue, kWidth / 2.0f);
}

// Exclusive limits, in pixels, for the mean column of the drawn text.
struct AlignCase {
  TextAlignment alignment;
  float minMeanX;
  float maxMeanX;
};

// Named by the alignment.
void PrintTo(const AlignCase& c, std::ostream* os) {
  switch (c.alignment) {
    case TextAlignment::Left: *os << "Left"; return;
    case TextAlignment::Center: *os << "Center"; return;
    case TextAlignment::Right: *os << "Right"; return;
  }
  *os << "alignment" << static_cast<int>(c.alignment);
}

class RenderSdlTextAlign : public RenderSdl, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(RenderSdlTextAlign, WidgetTextAlignsInItsRectangle) {
  auto& text = scene().CreateObject("Label").AddComponent<UIText>();
  text.text = "II";
  text.color = kGreen;
  // As wide as the screen, so left, centre and right can be judged against screen columns.
  text.size = Vec2(kWidth, 40.0f);
  text.fontSize = 30.0f;
  text.alignment = GetParam().alignment;
  Frame();
  const float x = MeanXOf(kGreen, {0.0f, kHeight / 2.0f - 20.0f}, {kWidth, kHeight / 2.0f + 20.0f});
  // The lowest limit is 0, so the -1 that stands for no matching pixels fails in each of the three
  // cases.
  EXPECT_GT(x, GetParam().minMeanX);
  EXPECT_LT(x, GetParam().maxMeanX);
}

INSTANTIATE_TEST_SUITE_P(RenderCases, RenderSdlTextAlign,
                         ::testing::Values(AlignCase{TextAlignment::Left, 0.0f, kWidth / 4.0f},
                                           AlignCase{TextAlignment::Center, kWidth / 2.0f - 10, kWidth / 2.0f + 10},
                                           AlignCase{TextAlignment::Right, kWidth * 0.75f, kWidth}));

TEST_F(RenderSdl, MeasuredTextGrowsWithLengthLinesSizeAndWeight) {
  // Parses the markup first, as MeasureText takes coloured runs and not a plain string.
  const auto measure = [this](const char* text, float size, bool bold) {
    return renderer_->MeasureText(TextMarkup::Parse(text, Color::White()), size, bold);
  };
  const Vec2 word = measure("Orvane", 20.0f, false);
  EXPECT_GT(word.x, 0.0f);
  EXPECT_GT(measure("Orvane Orvane", 20.0f, false).x, word.x * 1.5f);
  EXPECT_EQ(measure("<color=red>Orv</color>ane", 20.0f, false).y, word.y);
  const Vec2 twoLines = measure("Orvane\nOrvane", 20.0f, false);
  // The width is that of the widest line and the heights add up, so two equal lines keep the width
  // and double the height exactly.
  EXPECT_EQ(twoLines.x, word.x);
  EXPECT_EQ(twoLines.y, 2 * word.y);
  EXPECT_GT(measure("Orvane", 40.0f, false).y, word.y * 1.5f);
  EXPECT_GT(measure("Orvane", 20.0f, true).x, word.x);
  EXPECT_EQ(measure("", 20.0f, false).x, 0.0f);
}

TEST_F(RenderSdl, UnchangedTextIsRasterisedOnceAndUnusedTextIsDropped) {
  Object& object = scene().CreateObject("Text");
  auto& text = object.AddComponent<TextRenderer>();
  text.text = "Score 1";
  Frame();
  Frame();
  Frame();
  // This count only grows, with one for each text drawn into an image, while size() tells how many
  // images are held now. Three frames of the same text cost one.
  EXPECT_EQ(renderer_->textCache().rasterisedCount(), 1);
  text.text = "Score 2";
  Frame();
  EXPECT_EQ(renderer_->textCache().rasterisedCount(), 2);
  // The image of the old text is still held for a while after the change, so there are two entries
  // for one object.
  EXPECT_EQ(renderer_->textCache().size(), 2u);
  scene().Destroy(object);
  // Runs kKeepFrames + 2 frames, enough for the last text to go unused longer than the cache keeps
  // it.
  for (int i = 0; i <= TextCache::kKeepFrames + 1; ++i) Frame();
  EXPECT_EQ(renderer_->textCache().size(), 0u);
}

TEST_F(RenderSdl, SavesTheLastFrameAsPng) {
  const auto file = dir_ / "frame.png";
  {
    Base::LogCapture capture(Application::CurrentLog());
    // No frame has run yet, since SetUp does not tick the application, so there is nothing to
    // save.
    EXPECT_FALSE(renderer_->SavePng(file));
    EXPECT_TRUE(capture.Contains("no frame to save"));
  }
  Shape({0.0f, 0.0f}, ShapeRenderer::Kind::Rectangle, kRed).size = Vec2(2.0f);
  Frame();
  ASSERT_TRUE(renderer_->SavePng(file));
  SDL_Surface* loaded = IMG_Load(file.c_str());
  ASSERT_NE(loaded, nullptr);
  // The loader picks the pixel format from the file. Converting to four bytes per pixel is what
  // makes the Uint32 access below valid.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  EXPECT_EQ(argb->w, kWidth);
  EXPECT_EQ(argb->h, kHeight);
  auto pixel = [argb](int x, int y) {
    Color c;
    // The pitch is in bytes and may include padding, so the row is found with a byte pointer
    // before the cast to 32-bit pixels.
    const auto* row = static_cast<const Uint8*>(argb->pixels) + y * argb->pitch;
    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], argb->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  };
  EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), kRed);
  EXPECT_EQ(pixel(2, 2), kBackground);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(loaded);
  {
    Base::LogCapture capture(Application::CurrentLog());
    // The parent directory does not exist. Saving must report this through its result and the log,
    // not create the directory.
    EXPECT_FALSE(renderer_->SavePng(dir_ / "no-such-dir" / "x.png"));
    EXPECT_TRUE(capture.Contains("cannot write"));
  }
}

}  // namespace
}  // namespace Engine
