#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/anim/SkeletonRenderer.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"

namespace Engine {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 200;
constexpr float kHalfHeight = 5.0f;  // 20 pixels per unit
constexpr Color kBackground{10, 20, 30, 255};

// A red square on an arm bone one unit right of the root, and a green line under the root.
const char* const kRig = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 2}],
  "slots": [{"name": "box", "bone": "arm", "attachment": "box"},
            {"name": "line", "bone": "root", "attachment": "line"}],
  "attachments": {
    "box": {"box": {"type": "rectangle", "width": 1, "height": 1, "color": "#ff0000"}},
    "line": {"line": {"type": "line", "points": [[-1, -2], [1, -2]], "lineWidth": 0.2, "color": "#00ff00"}}},
  "animations": {"hit": {"skeleton": {"flash": [{"time": 0, "color": "#ffffffff"}]}},
                 "gone": {"skeleton": {"tint": [{"time": 0, "color": "#ffffff00"}]}}}})";

class SkeletonRendering : public ::testing::Test {
 protected:
  void SetUp() override {
    SdlRendererOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    auto renderer = SdlRenderer::Create(options);
    ASSERT_NE(renderer, nullptr);
    // Kept from before the move, because the application owns the renderer afterwards and At still
    // has to read its pixels.
    renderer_ = renderer.get();
    ApplicationOptions appOptions;
    appOptions.renderer = std::move(renderer);
    app_ = std::make_unique<Application>(std::move(appOptions));
    scope_.emplace(*app_);
    Camera& camera = app_->scene().CreateObject("Main Camera").AddComponent<Camera>();
    camera.orthographicSize = kHalfHeight;
    camera.backgroundColor = kBackground;
    std::string error;
    auto data = SkeletonJson::Parse(kRig, error);
    ASSERT_TRUE(data) << error;
    figure_ = &app_->scene().CreateObject("Figure");
    animation_ = &figure_->AddComponent<SkeletonAnimation>();
    animation_->SetSkeleton(data);
    figure_->AddComponent<SkeletonRenderer>();
  }
  void TearDown() override {
    // The scope refers to the application, so it has to end first.
    scope_.reset();
    app_.reset();
  }
  // Holds for a camera at the origin, with y growing upwards in both systems. World (3, 1) becomes
  // pixel (160, 120). Both coordinates must be at least -5 and below 5, or the pixel falls outside
  // the image.
  Color At(Vec2 world) const {
    const Vec2 screen = world * (kHeight / (2 * kHalfHeight)) + Vec2(kWidth / 2.0f, kHeight / 2.0f);
    return renderer_->ReadPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
  void Frame() { app_->Tick(1.0 / 60.0); }

  std::unique_ptr<Application> app_;
  std::optional<Application::Scope> scope_;
  SdlRenderer* renderer_ = nullptr;
  Object* figure_ = nullptr;
  SkeletonAnimation* animation_ = nullptr;
};

TEST_F(SkeletonRendering, DrawsEachSlotOnItsBoneThroughTheObjectsTransform) {
  figure_->transform().SetPosition({1.0f, 1.0f, 0.0f});
  Frame();
  EXPECT_EQ(At({3.0f, 1.0f}), (Color{255, 0, 0, 255}));  // the box: object 1 + bone 2
  EXPECT_EQ(At({1.0f, -1.0f}), (Color{0, 255, 0, 255}));  // the line, two under the root
  // The root's own position, where nothing is drawn: the box covers x 2.5 to 3.5 and the line runs
  // along y -1.
  EXPECT_EQ(At({1.0f, 1.0f}), kBackground);

  // Mirrored, as a combatant facing left: the box swings to the other side.
  figure_->transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
  Frame();
  // The mirror is about the object's origin and not the world's, so the box lands at 1 - 2 = -1.
  EXPECT_EQ(At({-1.0f, 1.0f}), (Color{255, 0, 0, 255}));
  EXPECT_EQ(At({3.0f, 1.0f}), kBackground);

  // Turned a quarter: the arm points up.
  figure_->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
  figure_->transform().SetRotation(Mathf::FromEulerZ(90.0f));
  Frame();
  EXPECT_EQ(At({1.0f, 3.0f}), (Color{255, 0, 0, 255}));
}

TEST_F(SkeletonRendering, FlashCoversAndTintFadesEverySlot) {
  // The figure stays at the origin in this test, so the box is at (2, 0) and the line at (0, -2).
  animation_->state().SetAnimation(0, "hit", false);
  Frame();
  EXPECT_EQ(At({2.0f, 0.0f}), Color::White());
  EXPECT_EQ(At({0.0f, -2.0f}), Color::White());
  animation_->state().SetAnimation(0, "gone", false);
  Frame();
  EXPECT_EQ(At({2.0f, 0.0f}), kBackground);
  EXPECT_EQ(At({0.0f, -2.0f}), kBackground);
  // The renderer's own colour tints on top.
  animation_->state().ClearTrack(0);
  figure_->GetComponent<SkeletonRenderer>()->color = Color{255, 255, 255, 0};
  Frame();
  EXPECT_EQ(At({2.0f, 0.0f}), kBackground);
}

TEST_F(SkeletonRendering, ImageAttachmentsDrawOnTheirBoneAndMirror) {
  // A 2x1 picture, red on the left and blue on the right, 2 units wide on the arm.
  const auto file = std::filesystem::temp_directory_path() / ("orvane-pic-" + std::to_string(getpid()) + ".png");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Rect left{0, 0, 1, 1};
  SDL_Rect right{1, 0, 1, 1};
  SDL_FillRect(surface, &left, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
  SDL_FillRect(surface, &right, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
  ASSERT_EQ(IMG_SavePNG(surface, file.c_str()), 0);
  SDL_FreeSurface(surface);
  std::string error;
  // The rig holds just the file's name; its folder goes in as the last argument, from which the
  // image path is resolved.
  auto data = SkeletonJson::Parse(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 2}],
    "slots": [{"name": "pic", "bone": "arm", "attachment": "pic"}],
    "attachments": {"pic": {"pic": {"type": "image", "path": ")" + file.filename().string() +
                                      R"(", "width": 2, "height": 1}}}})",
                                  error, "", file.parent_path());
  ASSERT_TRUE(data) << error;
  // Replaces the rig that SetUp installed, so the box and the line are gone.
  animation_->SetSkeleton(data);
  Frame();
  // The picture is centred on the arm and spans x 1 to 3, so the two points hit the middle of each
  // half, away from the seam at 2.
  EXPECT_EQ(At({1.5f, 0.0f}), (Color{255, 0, 0, 255}));
  EXPECT_EQ(At({2.5f, 0.0f}), (Color{0, 0, 255, 255}));
  figure_->transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
  Frame();
  // Red stays on the side nearer the root, which shows that the picture itself is flipped. Had it
  // only been moved, -2.5 would be red.
  EXPECT_EQ(At({-1.5f, 0.0f}), (Color{255, 0, 0, 255}));
  EXPECT_EQ(At({-2.5f, 0.0f}), (Color{0, 0, 255, 255}));
  // Removed last, so the file exists for both frames, whenever the image is read.
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace Engine
