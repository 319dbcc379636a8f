#include "engine/render/SpanRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Engine {
namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr Color kPaper{10, 20, 30, 255};
constexpr Color kRed{255, 0, 0, 255};

// A target of kWidth x kHeight pixels filled with kPaper, rows a few pixels wider than the image.
class SpanRasterizerTest : public ::testing::Test {
 protected:
  static constexpr int kPitchPixels = kWidth + 3;
  void SetUp() override {
    pixels_.assign(static_cast<size_t>(kPitchPixels) * kHeight, 0xDEADBEEFu);
    raster_.SetTarget(pixels_.data(), kWidth, kHeight, kPitchPixels * 4);
    raster_.FillRect(0, 0, kWidth, kHeight, kPaper);
  }
  Color At(int x, int y) const { return raster_.At(x, y); }
  // Pixels that differ from the paper.
  int Painted() const {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) count += At(x, y) != kPaper;
    }
    return count;
  }

  std::vector<uint32_t> pixels_;
  SpanRasterizer raster_;
};

// source * alpha + paper * (255 - alpha), over 255, rounded; the alpha of an opaque paper stays 255.
Color Over(Color source, Color paper) {
  const auto mix = [&](int s, int d) {
    return static_cast<uint8_t>((s * source.a + d * (255 - source.a) + 127) / 255);
  };
  return {mix(source.r, paper.r), mix(source.g, paper.g), mix(source.b, paper.b),
          static_cast<uint8_t>(source.a + (paper.a * (255 - source.a) + 127) / 255)};
}

TEST_F(SpanRasterizerTest, PixelsWhoseCentreIsInsideAreFilledLeftAndTopEdgesIncluded) {
  // Centres at x + 0.5: columns 10..19 lie in [10.5, 20.5), rows 5..7 in [5.5, 8.5).
  const Vec2 square[4] = {{10.5f, 5.5f}, {20.5f, 5.5f}, {20.5f, 8.5f}, {10.5f, 8.5f}};
  raster_.FillConvex(square, kRed);
  EXPECT_EQ(At(10, 5), kRed);
  EXPECT_EQ(At(19, 7), kRed);
  EXPECT_EQ(At(20, 6), kPaper);
  EXPECT_EQ(At(9, 6), kPaper);
  EXPECT_EQ(At(12, 8), kPaper);
  EXPECT_EQ(At(12, 4), kPaper);
  EXPECT_EQ(Painted(), 10 * 3);
}

TEST_F(SpanRasterizerTest, TrianglesSharingAnEdgeCoverEachPixelOnce) {
  // A translucent quad cut along a slanted diagonal, the two halves given in opposite windings: a pixel
  // missed or blended twice along the cut shows.
  const Color glass{0, 200, 100, 128};
  const Vec2 a{3.2f, 2.7f};
  const Vec2 b{33.9f, 4.1f};
  const Vec2 c{29.6f, 26.3f};
  const Vec2 d{5.1f, 24.8f};
  raster_.FillTriangle(a, b, c, glass, glass, glass);
  raster_.FillTriangle(a, d, c, glass, glass, glass);
  const Vec2 whole[4] = {a, b, c, d};
  std::vector<uint32_t> reference(pixels_.size(), 0);
  SpanRasterizer once;
  once.SetTarget(reference.data(), kWidth, kHeight, kPitchPixels * 4);
  once.FillRect(0, 0, kWidth, kHeight, kPaper);
  once.FillConvex(whole, glass);
  const Color blended = Over(glass, kPaper);
  int inside = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(At(x, y), once.At(x, y)) << x << "," << y;
      if (At(x, y) == blended) ++inside;
      else EXPECT_EQ(At(x, y), kPaper) << x << "," << y;
    }
  }
  EXPECT_GT(inside, 400);  // the quad is about 650 pixels
}

TEST_F(SpanRasterizerTest, TranslucentFillsBlendOverWhatIsThere) {
  // Spans of one, two and three pixels: the pixels are blended two at a time, an odd one on its own.
  const Color ink{200, 100, 50, 100};
  for (int width = 1; width <= 3; ++width) raster_.FillRect(2, width * 2, 2 + width, width * 2 + 1, ink);
  const Color expected = Over(ink, kPaper);
  EXPECT_EQ(At(2, 2), expected);
  EXPECT_EQ(At(3, 4), expected);
  EXPECT_EQ(At(4, 6), expected);
  EXPECT_EQ(At(5, 6), kPaper);
  EXPECT_EQ(Painted(), 6);
  // Alpha adds up as cover does: half over nothing is half covered.
  pixels_[0] = 0;
  raster_.FillRect(0, 0, 1, 1, Color{255, 255, 255, 128});
  EXPECT_EQ(At(0, 0), (Color{128, 128, 128, 128}));
  raster_.FillRect(1, 0, 2, 1, Color{9, 9, 9, 0});
  EXPECT_EQ(At(1, 0), kPaper);
}

TEST_F(SpanRasterizerTest, CornerColoursMixAcrossATriangle) {
  const Color red{255, 0, 0, 255};
  const Color green{0, 255, 0, 255};
  const Color blue{0, 0, 255, 255};
  raster_.FillTriangle({0.0f, 0.0f}, {40.0f, 0.0f}, {0.0f, 30.0f}, red, green, blue);
  const Color nearRed = At(0, 0);
  EXPECT_GT(nearRed.r, 240);
  EXPECT_LT(nearRed.g + nearRed.b, 15);
  const Color nearGreen = At(38, 0);
  EXPECT_GT(nearGreen.g, 230);
  const Color nearBlue = At(0, 28);
  EXPECT_GT(nearBlue.b, 230);
  // (13.5, 10.5) weighs red, green and blue by 0.31, 0.34 and 0.35 (from the plane through the corners).
  const Color middle = At(13, 10);
  EXPECT_NEAR(middle.r, 0.3125 * 255, 2);
  EXPECT_NEAR(middle.g, 0.3375 * 255, 2);
  EXPECT_NEAR(middle.b, 0.35 * 255, 2);
  EXPECT_EQ(middle.a, 255);
  EXPECT_EQ(At(30, 20), kPaper);  // past the long edge
}

TEST_F(SpanRasterizerTest, AGlowFadesFromItsCentreToThePaper) {
  // A fan of triangles from a white centre to a transparent rim, as a soft light is drawn.
  const Vec2 centre{20.0f, 15.0f};
  const Color white{255, 255, 255, 255};
  const Color clear{255, 255, 255, 0};
  constexpr int kSides = 32;
  constexpr float kRadius = 12.0f;
  for (int i = 0; i < kSides; ++i) {
    const float a0 = 6.2831853f * i / kSides;
    const float a1 = 6.2831853f * (i + 1) / kSides;
    raster_.FillTriangle(centre, centre + kRadius * Vec2(std::cos(a0), std::sin(a0)),
                         centre + kRadius * Vec2(std::cos(a1), std::sin(a1)), white, clear, clear);
  }
  const int core = At(20, 15).r;
  const int half = At(26, 15).r;  // 6.5 of 12 out
  const int rim = At(31, 15).r;   // 11.5 out
  EXPECT_GT(core, 230);  // 0.7 of 12 out
  EXPECT_NEAR(half, kPaper.r + (255 - kPaper.r) * (1.0 - 6.5 / 12.0), 6);
  EXPECT_LT(rim, kPaper.r + 20);
  EXPECT_EQ(At(33, 15), kPaper);
  EXPECT_EQ(At(20, 15).a, 255);
  // Symmetric about the centre.
  EXPECT_NEAR(At(13, 15).r, At(26, 15).r, 4);
  EXPECT_NEAR(At(20, 8).r, At(20, 21).r, 4);
}

TEST_F(SpanRasterizerTest, NothingIsDrawnOutsideTheClipOrTheTarget) {
  raster_.SetClip(5, 5, 10, 10);
  const Vec2 huge[3] = {{-1e9f, -1e9f}, {1e9f, -1e9f}, {0.0f, 1e9f}};
  raster_.FillConvex(huge, kRed);
  EXPECT_EQ(Painted(), 100);
  EXPECT_EQ(At(5, 5), kRed);
  EXPECT_EQ(At(14, 14), kRed);
  EXPECT_EQ(At(15, 14), kPaper);
  EXPECT_EQ(At(4, 5), kPaper);
  raster_.ClearClip();
  raster_.FillRect(-10, -10, kWidth + 10, 1, kRed);  // clamped to the target
  EXPECT_EQ(At(0, 0), kRed);
  for (size_t row = 0; row < kHeight; ++row) {  // the pixels past each row's end are not the image's
    for (size_t x = kWidth; x < kPitchPixels; ++x) EXPECT_EQ(pixels_[row * kPitchPixels + x], 0xDEADBEEFu);
  }
  EXPECT_EQ(raster_.At(-1, 0), (Color{0, 0, 0, 0}));
}

TEST_F(SpanRasterizerTest, PointsThatAreNotFiniteOrShapesWithoutAreaDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Vec2 withNan[3] = {{1.0f, 1.0f}, {30.0f, 2.0f}, {nan, 20.0f}};
  const Vec2 withInf[3] = {{1.0f, 1.0f}, {inf, 2.0f}, {10.0f, 20.0f}};
  raster_.FillConvex(withNan, kRed);
  raster_.FillConvex(withInf, kRed);
  raster_.FillTriangle({1.0f, 1.0f}, {30.0f, 2.0f}, {nan, 20.0f}, kRed, kPaper, kRed);
  raster_.FillTriangle({1.0f, 1.0f}, {10.0f, 10.0f}, {20.0f, 20.0f}, kRed, kPaper, kRed);  // on one line
  const Vec2 two[2] = {{1.0f, 1.0f}, {30.0f, 20.0f}};
  raster_.FillConvex(two, kRed);
  raster_.FillRect(10, 10, 5, 20, kRed);
  EXPECT_EQ(Painted(), 0);
}

TEST_F(SpanRasterizerTest, TheBackgroundGoesUnderWhatIsDrawnAndStaysHiddenUnderOpaqueRows) {
  const Color sky{40, 60, 200, 255};
  const Color mist{255, 255, 255, 128};
  raster_.SetClip(0, 0, kWidth, 20);
  raster_.FillBackground(Color{90, 0, 90, 0});  // drawn opaque whatever its alpha
  raster_.FillRect(0, 0, kWidth, 10, sky);      // hides the background in rows 0..9
  raster_.FillRect(3, 12, 6, 13, mist);         // blends over the background, not over what was there
  EXPECT_EQ(At(4, 12), Over(mist, Color{90, 0, 90, 255}));
  raster_.FinishBackground();
  EXPECT_EQ(At(0, 0), sky);
  EXPECT_EQ(At(39, 9), sky);
  EXPECT_EQ(At(0, 10), (Color{90, 0, 90, 255}));
  EXPECT_EQ(At(39, 19), (Color{90, 0, 90, 255}));
  EXPECT_EQ(At(0, 20), kPaper);  // outside the clip it was filled in
  // A rectangle narrower than the clip does not hide the background beside it.
  raster_.FillBackground(kRed);
  raster_.FillRect(0, 0, kWidth - 1, 5, sky);
  raster_.FinishBackground();
  EXPECT_EQ(At(kWidth - 1, 2), kRed);
  EXPECT_EQ(At(kWidth - 2, 2), sky);
}

}  // namespace
}  // namespace Engine
