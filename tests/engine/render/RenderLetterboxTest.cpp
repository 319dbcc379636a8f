// The screen letterboxed into outputs of other sizes: the mapping, what is drawn where, sharp text, the pointer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Letterbox.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/ui/EventSystem.h"
#include "engine/render/ui/UIButton.h"
#include "engine/render/ui/UIText.h"

namespace Engine {
namespace {

struct FitCase {
  const char* name;
  Vec2 output;
  float scale;
  OutputRect viewport;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class RenderLetterboxFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(RenderLetterboxFit, ScalesEvenlyAndCentres) {
  const FitCase& c = GetParam();
  const Vec2 screen(1280.0f, 720.0f);
  const Letterbox box(screen, c.output);
  EXPECT_FLOAT_EQ(box.scale(), c.scale);
  const OutputRect v = box.viewport();
  EXPECT_EQ(v.x, c.viewport.x);
  EXPECT_EQ(v.y, c.viewport.y);
  EXPECT_EQ(v.w, c.viewport.w);
  EXPECT_EQ(v.h, c.viewport.h);
  if (c.scale == 0.0f) {
    EXPECT_EQ(box.ToScreen({10.0f, 10.0f}), screen * 0.5f);
    return;
  }
  // The screen's corners land on the viewport's, y turned over; and back again.
  const Vec2 topLeft = box.ToOutput({0.0f, 720.0f});
  const Vec2 bottomRight = box.ToOutput({1280.0f, 0.0f});
  EXPECT_NEAR(topLeft.x, c.viewport.x, 0.5f);
  EXPECT_NEAR(topLeft.y, c.viewport.y, 0.5f);
  EXPECT_NEAR(bottomRight.x, c.viewport.x + c.viewport.w, 0.5f);
  EXPECT_NEAR(bottomRight.y, c.viewport.y + c.viewport.h, 0.5f);
  for (const Vec2 p : {Vec2(0.0f), Vec2(640.0f, 360.0f), Vec2(1000.0f, 100.0f)}) {
    const Vec2 back = box.ToScreen(box.ToOutput(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
  // The output's own corner is on a bar, or the screen's corner when there is none.
  const Vec2 corner = box.ToScreen({0.0f, 0.0f});
  EXPECT_TRUE(corner.x <= 0.0f && corner.y >= 720.0f);
  EXPECT_EQ(corner.x < -0.5f || corner.y > 720.5f, c.viewport.x > 0 || c.viewport.y > 0);
}

INSTANTIATE_TEST_SUITE_P(
    RenderCases, RenderLetterboxFit,
    ::testing::Values(FitCase{"SameSize", {1280.0f, 720.0f}, 1.0f, {0, 0, 1280, 720}},
                      FitCase{"FullHd", {1920.0f, 1080.0f}, 1.5f, {0, 0, 1920, 1080}},
                      FitCase{"Square", {1000.0f, 1000.0f}, 0.78125f, {0, 219, 1000, 562}},
                      FitCase{"Wide", {2000.0f, 720.0f}, 1.0f, {360, 0, 1280, 720}},
                      FitCase{"TallAndNarrow", {360.0f, 800.0f}, 0.28125f, {0, 299, 360, 202}},
                      FitCase{"Minimised", {0.0f, 0.0f}, 0.0f, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr Color kBackground{20, 30, 40, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};

class RenderLetterbox : public ::testing::Test {
 protected:
  void Open(int outputWidth, int outputHeight) {
    SdlRendererOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    options.outputWidth = outputWidth;
    options.outputHeight = outputHeight;
    auto renderer = SdlRenderer::Create(options);
    ASSERT_NE(renderer, nullptr);
    renderer_ = renderer.get();
    ApplicationOptions appOptions;
    appOptions.renderer = std::move(renderer);
    app_ = std::make_unique<Application>(std::move(appOptions));
    Camera& camera = app_->scene().CreateObject("Main Camera").AddComponent<Camera>();
    camera.orthographicSize = 5.0f;  // 24 screen pixels per unit
    camera.backgroundColor = kBackground;
  }
  void Frame() { app_->Tick(1.0 / 60.0); }
  // An output pixel, origin top-left.
  Color Out(int x, int y) const { return renderer_->ReadPixel(x, renderer_->outputHeight() - 1 - y); }
  ShapeRenderer& Square(Vec2 at, float size) {
    Object& object = app_->scene().CreateObject("Square");
    object.transform().SetPosition(Vec3(at, 0.0f));
    auto& shape = object.AddComponent<ShapeRenderer>();
    shape.kind = ShapeRenderer::Kind::Rectangle;
    shape.size = Vec2(size);
    shape.color = kRed;
    return shape;
  }

  SdlRenderer* renderer_ = nullptr;
  std::unique_ptr<Application> app_;
};

TEST_F(RenderLetterbox, AWiderOutputGetsBarsAtTheSidesAndNothingSpillsIntoThem) {
  Open(640, 240);  // scale 1, bars of 160 pixels left and right
  Square({0.0f, 0.0f}, 1.0f);
  Square({-7.0f, 0.0f}, 2.0f);  // reaches past the screen's left edge (x -6.67)
  Frame();
  EXPECT_EQ(renderer_->width(), kWidth) << "cameras and widgets keep the screen's size";
  EXPECT_EQ(Out(320, 120), kRed) << "the screen's centre is the output's";
  EXPECT_EQ(Out(320 + 20, 120), kBackground);
  EXPECT_EQ(Out(160, 120), kRed) << "the square's part on the screen";
  EXPECT_EQ(Out(150, 120), kBlack) << "its part beyond the screen stays off the bar";
  EXPECT_EQ(Out(10, 10), kBlack);
  EXPECT_EQ(Out(630, 230), kBlack);
}

TEST_F(RenderLetterbox, ALargerOutputScalesEverythingEvenly) {
  Open(960, 720);  // scale 3
  Square({1.0f, 1.0f}, 1.0f);  // screen pixels 172..196 x 132..156
  Frame();
  EXPECT_EQ(Out(3 * 184, 720 - 3 * 144), kRed);
  EXPECT_EQ(Out(3 * 172 + 2, 720 - 3 * 132 - 2), kRed);
  EXPECT_EQ(Out(3 * 172 - 2, 720 - 3 * 144), kBackground);
  EXPECT_EQ(Out(3 * 196 + 2, 720 - 3 * 144), kBackground);
}

TEST_F(RenderLetterbox, ResizedTheOutputLetterboxesAfresh) {
  Open(kWidth, kHeight);
  Square({0.0f, 0.0f}, 1.0f);
  Frame();
  EXPECT_EQ(Out(5, 5), kBackground);
  ASSERT_TRUE(renderer_->ResizeOutput(320, 480));  // bars of 120 pixels above and below
  Frame();
  EXPECT_EQ(renderer_->outputHeight(), 480);
  EXPECT_EQ(Out(5, 5), kBlack);
  EXPECT_EQ(Out(5, 125), kBackground);
  EXPECT_EQ(Out(160, 240), kRed);
  EXPECT_FALSE(renderer_->ResizeOutput(0, 10));
}

// Text twice the size in an output twice the size is the same pixels as text of double the font on a screen of the
// output's size: rasterised at the output's pixels, not stretched.
TEST_F(RenderLetterbox, TextIsRasterisedAtTheOutputsPixels) {
  Open(2 * kWidth, 2 * kHeight);
  auto& label = app_->scene().CreateObject("Label").AddComponent<UIText>();
  label.text = "Match 42";
  label.fontSize = 20.0f;
  label.size = Vec2(300.0f, 60.0f);
  Frame();
  const std::vector<TextRun> runs{{"Match 42", Color::White()}};
  const Vec2 measured = renderer_->MeasureText(runs, 20.0f, false);

  // A screen of the output's size, with the text at twice the font size.
  SdlRendererOptions options;
  options.width = 2 * kWidth;
  options.height = 2 * kHeight;
  options.offscreen = true;
  auto created = SdlRenderer::Create(options);
  ASSERT_NE(created, nullptr);
  SdlRenderer& direct = *created;
  ApplicationOptions appOptions;
  appOptions.renderer = std::move(created);
  Application directApp(std::move(appOptions));
  {
    Application::Scope scope(directApp);
    directApp.scene().CreateObject("Main Camera").AddComponent<Camera>().backgroundColor = kBackground;
    auto& text = directApp.scene().CreateObject("Label").AddComponent<UIText>();
    text.text = "Match 42";
    text.fontSize = 40.0f;
    text.size = Vec2(600.0f, 120.0f);
  }
  directApp.Tick(1.0 / 60.0);

  int differing = 0;
  int textPixels = 0;
  for (int y = 0; y < 2 * kHeight; ++y) {
    for (int x = 0; x < 2 * kWidth; ++x) {
      const Color a = renderer_->ReadPixel(x, y);
      const Color b = direct.ReadPixel(x, y);
      differing += a != b;
      textPixels += b != kBackground;
    }
  }
  EXPECT_GT(textPixels, 200);
  EXPECT_EQ(differing, 0);
  // Measured in screen pixels: half of what the output shows.
  const Vec2 twice = direct.MeasureText(runs, 40.0f, false);
  EXPECT_NEAR(measured.x, twice.x / 2.0f, 0.01f);
  EXPECT_NEAR(measured.y, twice.y / 2.0f, 0.01f);
}

// The pointer comes in through the letterbox: a click at the output's centre is at the screen's centre, a click on
// a bar is off the screen and hits nothing.
TEST_F(RenderLetterbox, ThePointerIsMappedThroughTheLetterbox) {
  Open(640, 240);
  const ScreenMapping mapping = renderer_->screenMapping();
  EXPECT_EQ(mapping.windowSize(), Vec2(640.0f, 240.0f));
  EXPECT_EQ(mapping.windowToScreen({320.0f, 120.0f}), Vec2(160.0f, 120.0f));
  EXPECT_EQ(mapping.windowToScreen({160.0f, 0.0f}), Vec2(0.0f, 240.0f));
  EXPECT_LT(mapping.windowToScreen({100.0f, 120.0f}).x, 0.0f);
  renderer_->ResizeOutput(960, 720);  // the mapping follows the output
  EXPECT_EQ(mapping.windowToScreen({480.0f, 360.0f}), Vec2(160.0f, 120.0f));
  renderer_->ResizeOutput(640, 240);

  app_->input().SetBackend(std::make_unique<SdlInputBackend>(mapping));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  app_->scene().CreateObject("EventSystem").AddComponent<EventSystem>();
  auto& button = app_->scene().CreateObject("Play").AddComponent<UIButton>();
  button.size = Vec2(100.0f, 40.0f);
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  const auto click = [&](int x, int y) {
    for (const bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
    }
    Frame();
    Frame();
  };
  click(320, 120);
  EXPECT_EQ(clicks, 1);
  click(200, 120);  // screen x 40: beside the button
  click(60, 120);   // on the left bar
  EXPECT_EQ(clicks, 1);
  click(360, 130);  // screen (200, 110): on the button's right part
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace Engine
