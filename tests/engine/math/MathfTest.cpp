/*
 * Checks the scalar, vector and angle helpers against worked values, and the random generator for
 * its bounds, spread and repeatability. The generators have fixed seeds, so a run draws the same
 * numbers as the last and the statistical checks cannot fail now and then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"

namespace Engine {
namespace {

// Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Values off the tie, such as 1.49 and
// 1.51, go to the nearest integer as usual.
TEST(Mathf, RoundsHalfToEven) {
  const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.49f, 1}, {1.51f, 2},
                                         {-0.6f, -1}};
  for (auto [in, out] : cases) EXPECT_EQ(Mathf::RoundToInt(in), out) << in;
}

TEST(Mathf, LerpClampsAndMoveTowardsNeverOvershoots) {
  EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
  // 0.9 + 0.3 would be 1.2, past the target, so the target itself comes back.
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.9f, 1.0f, 0.3f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -1.0f, 0.3f), -0.3f);
  // The target is 5 away, so a step of 10 lands exactly on it, while the step of 1 below covers a
  // fifth of the way.
  EXPECT_EQ(Mathf::MoveTowards(Vec3(0), Vec3(3, 4, 0), 10.0f), Vec3(3, 4, 0));
  const Vec3 step = Mathf::MoveTowards(Vec3(0), Vec3(3, 4, 0), 1.0f);
  EXPECT_NEAR(glm::length(step), 1.0f, 1e-6f);
}

// A length of 1e-6 counts as zero, which avoids blowing up noise into a full-length direction.
TEST(Mathf, NormalizingATinyVectorGivesZero) {
  EXPECT_EQ(Mathf::Normalize(Vec2(1e-6f, 0.0f)), Vec2(0.0f));
  EXPECT_NEAR(glm::length(Mathf::Normalize(Vec2(3, 4))), 1.0f, 1e-6f);
}

TEST(Mathf, AnglesRoundTrip) {
  // The angles stay within half a turn either way, since angles 360 degrees apart are the same
  // rotation and could not be told apart on the way back.
  for (float degrees : {0.0f, 45.0f, 90.0f, -135.0f, 179.0f}) {
    EXPECT_NEAR(Mathf::EulerZ(Mathf::FromEulerZ(degrees)), degrees, 1e-3f);
  }
}

TEST(Random, IntegerRangesExcludeTheUpperBoundFloatsIncludeIt) {
  Random random(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.Range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  // With 2000 draws over four values, a missing one means that the range is cut short.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(random.Range(5, 5), 5) << "an empty range gives its lower bound";
  EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
  for (int i = 0; i < 2000; ++i) {
    const float f = random.Range(1.0f, 3.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 3.0f);
  }
}

TEST(Random, FloatBoundsTheWrongWayRoundDrawBetweenThem) {
  Random random(42);
  float lowest = 2.0f;
  float highest = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    const float f = random.Range(2.0f, 0.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 2.0f);
    lowest = std::min(lowest, f);
    highest = std::max(highest, f);
  }
  // An even spread over 0 to 2 puts about 2000 * 0.1 / 2 = 100 draws below 0.1, and as many above
  // 1.9.
  EXPECT_LT(lowest, 0.1f) << "draws spread over the whole range";
  EXPECT_GT(highest, 1.9f);
  EXPECT_EQ(random.Range(-1.5f, -1.5f), -1.5f);

  // Either order draws the same numbers from the same generator state.
  Random forward(9), backward(9);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(forward.Range(0.5f, 4.0f), backward.Range(4.0f, 0.5f));
}

TEST(Random, SameSeedSameDraws) {
  Random a(7), b(7), c(8);
  std::vector<int> da, db, dc;
  for (int i = 0; i < 20; ++i) {
    da.push_back(a.Range(0, 1000000));
    db.push_back(b.Range(0, 1000000));
    dc.push_back(c.Range(0, 1000000));
  }
  EXPECT_EQ(da, db);
  EXPECT_NE(da, dc);
}

}  // namespace
}  // namespace Engine
