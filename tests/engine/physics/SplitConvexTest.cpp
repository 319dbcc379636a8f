// Splitting collider outlines into convex pieces.
#include "engine/physics/detail/SplitConvex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Engine::detail {
namespace {

// Signed shoelace area, positive for counter-clockwise rings and negative for clockwise ones, so a
// piece wound the wrong way would lower the total. For the unit square the cross terms are 0, 1, 1
// and 0, which halve to 1.
float Area(const std::vector<Vec2>& ring) {
  float twice = 0.0f;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice * 0.5f;
}

bool ConvexCounterClockwise(const std::vector<Vec2>& ring) {
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()], c = ring[(i + 2) % ring.size()];
    // A zero cross product fails too, so a piece that keeps a collinear or repeated corner is
    // rejected along with one that turns right.
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0.0f) return false;
  }
  return true;
}

std::vector<Vec2> RegularPolygon(int corners) {
  std::vector<Vec2> ring;
  for (int i = 0; i < corners; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
    ring.emplace_back(std::cos(a), std::sin(a));
  }
  return ring;
}

TEST(PhysicsSplitConvex, PiecesAreConvexAndCoverTheOutline) {
  struct Case {
    std::string name;
    std::vector<Vec2> outline;
    size_t pieces;
    float area;
  };
  // An outline that is convex once tidied and has at most 8 corners stays whole. The others come
  // out as corners minus two pieces: 5 give 3, 6 give 4 and 12 give 10. The notched area is the 2
  // by 2 square less a triangle of area 1.
  const std::vector<Case> cases = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1.0f},
      {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, 1.0f},
      {"repeated and collinear corners", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1.0f},
      {"notched", {{-1, -1}, {1, -1}, {1, 1}, {0, 0}, {-1, 1}}, 3, 3.0f},
      {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4, 3.0f},
      {"eight corners", RegularPolygon(8), 1, Area(RegularPolygon(8))},
      {"twelve corners", RegularPolygon(12), 10, Area(RegularPolygon(12))},
      {"a line", {{0, 0}, {1, 0}, {2, 0}}, 0, 0.0f},
      {"two points", {{0, 0}, {1, 1}}, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = SplitConvex(c.outline, 8);
    EXPECT_EQ(pieces.size(), c.pieces);
    float area = 0.0f;
    for (const auto& piece : pieces) {
      EXPECT_LE(piece.size(), 8u);
      EXPECT_TRUE(ConvexCounterClockwise(piece));
      // Matching the outline's area rules out gaps, and overlaps that nothing else makes up for.
      area += Area(piece);
    }
    EXPECT_NEAR(area, c.area, 1e-4f);
  }
}

}  // namespace
}  // namespace Engine::detail
