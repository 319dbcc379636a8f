// Which colliders meet: the scene's layer collision matrix and pairs of colliders told to ignore each other.
#include <ostream>
#include <string>

#include "ContactRecorder.h"
#include "PhysicsTest.h"

namespace Engine::Testing {
namespace {

constexpr int kPlayers = 8;
constexpr int kPickups = 9;
constexpr int kIgnoresPickups = 10;

class PhysicsFiltering : public PhysicsTest {
 public:
  // A ball dropped onto a platform at y 0, with a floor at y -3 to catch what passes through.
  Object& Drop(const std::string& name, float x, int layer) {
    Object& ball = Ball(name, {x, 1.0f}, 0.25f);
    ball.SetLayer(layer);
    Body(ball, 1.0f);
    return ball;
  }
  void SetUp() override {
    platform = &Box("platform", {0.0f, 0.0f}, {10.0f, 0.5f});
    Box("floor", {0.0f, -3.0f}, {10.0f, 0.5f});
  }
  // On the platform (its top is at 0.25) or fallen to the floor (top at -2.75).
  bool OnPlatform(const Object& ball) { return XY(ball).y > 0.0f; }

  Object* platform = nullptr;
};

TEST_F(PhysicsFiltering, LayersThatIgnoreEachOtherPassThroughAndReportNothing) {
  platform->SetLayer(kPickups);
  world().IgnoreLayerCollision(kPlayers, kPickups);
  EXPECT_TRUE(world().GetIgnoreLayerCollision(kPickups, kPlayers)) << "the matrix is symmetric";
  EXPECT_FALSE(world().GetIgnoreLayerCollision(kPlayers, kPlayers));
  Object& player = Drop("player", -2.0f, kPlayers);
  Object& other = Drop("other", 2.0f, 0);
  auto& log = player.AddComponent<ContactRecorder>();
  Object& zone = Box("zone", {-2.0f, -1.5f}, {2.0f, 1.0f}, true);  // a trigger on the way down
  zone.SetLayer(kPickups);
  Steps(60);
  EXPECT_FALSE(OnPlatform(player));
  EXPECT_TRUE(OnPlatform(other)) << "other layers still meet the platform";
  EXPECT_EQ(log.Count("collide platform") + log.Count("enter zone"), 0);
  EXPECT_EQ(log.Count("collide floor"), 1);
  // Queries are not filtered by the matrix.
  EXPECT_EQ(world().Raycast({-2.0f, 2.0f}, {0.0f, -1.0f}).collider, platform->GetComponent<BoxCollider2D>());
}

TEST_F(PhysicsFiltering, ALayerMayIgnoreItself) {
  platform->SetLayer(kPlayers);
  world().IgnoreLayerCollision(kPlayers, kPlayers);
  Object& player = Drop("player", 0.0f, kPlayers);
  Steps(60);
  EXPECT_FALSE(OnPlatform(player));
}

TEST_F(PhysicsFiltering, TwoGivenCollidersIgnoreEachOtherThroughDisablingUntilAskedAgain) {
  Object& ghost = Drop("ghost", -2.0f, 0);
  Object& solid = Drop("solid", 2.0f, 0);
  auto& ghostCollider = *ghost.GetComponent<CircleCollider2D>();
  auto& platformCollider = *platform->GetComponent<BoxCollider2D>();
  world().IgnoreCollision(ghostCollider, platformCollider);
  EXPECT_TRUE(world().GetIgnoreCollision(platformCollider, ghostCollider));
  ghostCollider.SetEnabled(false);
  ghostCollider.SetEnabled(true);
  Steps(60);
  EXPECT_FALSE(OnPlatform(ghost));
  EXPECT_TRUE(OnPlatform(solid));

  world().IgnoreCollision(ghostCollider, platformCollider, false);
  ghost.GetComponent<Rigidbody2D>()->SetPosition({-2.0f, 1.0f});
  Steps(60);
  EXPECT_TRUE(OnPlatform(ghost));
}

// A ball resting (asleep) inside a static trigger; the pair stops and starts meeting by each of the three means.
enum class Means { LayerMatrix, ColliderPair, LayerChange };

class PhysicsFilteringWhileTouching : public PhysicsFiltering, public ::testing::WithParamInterface<Means> {};

TEST_P(PhysicsFilteringWhileTouching, EndsAsIfPartedAndBeginsAgain) {
  Object& zone = Box("zone", {0.0f, 0.75f}, {2.0f, 1.0f}, true);
  zone.SetLayer(kPickups);
  auto& log = zone.AddComponent<ContactRecorder>();
  Object& ball = Drop("ball", 0.0f, kPlayers);
  Steps(75);
  ASSERT_FALSE(ball.GetComponent<Rigidbody2D>()->IsAwake());
  ASSERT_EQ(log.Count("enter ball"), 1);
  world().IgnoreLayerCollision(kIgnoresPickups, kPickups);
  const auto apart = [&](bool ignore) {
    switch (GetParam()) {
      case Means::LayerMatrix: world().IgnoreLayerCollision(kPlayers, kPickups, ignore); break;
      case Means::ColliderPair:
        world().IgnoreCollision(*zone.GetComponent<BoxCollider2D>(), *ball.GetComponent<CircleCollider2D>(), ignore);
        break;
      case Means::LayerChange:  // onto a layer the zone's ignores, and back
        ball.SetLayer(ignore ? kIgnoresPickups : kPlayers);
        break;
    }
  };
  apart(true);
  Steps(10);
  EXPECT_EQ(log.Count("exit ball"), 1);
  const int stays = log.Count("stay ball");
  apart(false);
  Steps(10);
  EXPECT_EQ(log.Count("enter ball"), 2);
  EXPECT_EQ(log.Count("stay ball"), stays + 10);
  EXPECT_TRUE(OnPlatform(ball)) << "the ball never stopped meeting the platform";
}

std::string MeansName(Means means) {
  switch (means) {
    case Means::LayerMatrix: return "LayerMatrix";
    case Means::ColliderPair: return "ColliderPair";
    case Means::LayerChange: return "LayerChange";
  }
  return "?";
}

void PrintTo(Means means, std::ostream* os) { *os << MeansName(means); }

INSTANTIATE_TEST_SUITE_P(PhysicsCases, PhysicsFilteringWhileTouching,
                         ::testing::Values(Means::LayerMatrix, Means::ColliderPair, Means::LayerChange),
                         [](const auto& info) { return MeansName(info.param); });

}  // namespace
}  // namespace Engine::Testing
