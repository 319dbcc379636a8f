// The navigation probes on a small fixture level: a floor, a ledge with a gap in reach and one out of reach, a
// wall, a step and a ceiling; and the measurement of the body they use.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/bots/AIController.h"
#include "game/session/GameApplication.h"

namespace Orvane {
namespace {

struct Block {
  Engine::Vec2 center;
  Engine::Vec2 size;
};

// The combatant's body: 0.8 wide, 1.8 high, its position at the centre.
constexpr Engine::Vec2 kBody{0.8f, 1.8f};
// Its centre when it stands on a floor whose top is at y = 0.
constexpr float kStanding = 0.9f + 0.02f;

// One bot on a level of static blocks, the world synchronised so the probes see it.
class ProbeLevel {
 public:
  explicit ProbeLevel(const std::vector<Block>& blocks, Engine::Vec2 botAt) : scope_(app_) {
    for (const Block& block : blocks) {
      Engine::Object& object = app_.scene().CreateObject("Block");
      object.transform().SetPosition({block.center.x, block.center.y, 0.0f});
      object.AddComponent<Engine::BoxCollider2D>().SetSize(block.size);
    }
    Engine::Object& bot = app_.scene().CreateObject("Bot");
    bot.SetTag("Player");
    bot.transform().SetPosition({botAt.x, botAt.y, 0.0f});
    bot.AddComponent<Engine::Rigidbody2D>().SetBodyType(Engine::RigidbodyType2D::Kinematic);
    bot.AddComponent<Engine::BoxCollider2D>().SetSize(kBody);
    brain = &bot.AddComponent<AIController>();
    brain->maxJumpHeight = 3.0f;
    brain->maxJumpDistance = 3.0f;
    brain->sideGroundCheckerOffset = 0.5f;
    brain->wallCheckerDistance = 0.6f;
    brain->colliderHeightChecker = {0.0f, 1.5f};
    app_.scene().physics().SyncTransforms();
    brain->MeasureBody();
  }

  AIController* brain = nullptr;

 private:
  GameApplication app_;
  Engine::Application::Scope scope_;
};

TEST(NavigationBody, TheHeightIsMeasuredFromTheCollidersTopAndBottomAndTheProbesStartAtTheFeet) {
  ProbeLevel level({{{0, -0.5f}, {10, 1}}}, {0, kStanding});
  EXPECT_NEAR(level.brain->colliderHeight, 1.8f, 1e-3f);
  const Engine::Vec2 origin = level.brain->ProbeOrigin();
  EXPECT_FLOAT_EQ(origin.x, 0.0f);
  EXPECT_NEAR(origin.y, kStanding - 0.9f + AIController::kProbeStep, 1e-3f) << "a probe step above the soles";
}

TEST(NavigationBody, AMeasurementStartingInsideTheBodyFindsNoneAndTheProbesSeeNoWall) {
  ProbeLevel level({{{0, -0.5f}, {10, 1}}, {{1.0f, 1.0f}, {0.4f, 2.0f}}}, {0, kStanding});
  level.brain->colliderHeightChecker = {0.0f, 0.5f};  // within the 0.9 half height
  level.brain->colliderHeight = 0.0f;
  level.brain->MeasureBody();
  EXPECT_EQ(level.brain->colliderHeight, 0.0f);
  EXPECT_FALSE(level.brain->SideHasWall(1)) << "without a height no wall is seen";
  EXPECT_EQ(level.brain->ProbeOrigin(), Engine::Vec2(0.0f, kStanding)) << "the probes start at the position";
}

struct ProbeCase {
  std::string name;
  std::vector<Block> blocks;
  Engine::Vec2 bot;
  int side;
  bool ground;
  bool wall;
  bool gap;
  bool climb;
  std::optional<float> platform;  // the top CanJumpUpOntoAPlatform found
};

class NavigationProbes : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(NavigationProbes, SeeTheLevelAsItIs) {
  const ProbeCase& c = GetParam();
  ProbeLevel level(c.blocks, c.bot);
  AIController& brain = *level.brain;
  EXPECT_EQ(brain.SideHasGround(c.side), c.ground) << "ground";
  EXPECT_EQ(brain.SideHasWall(c.side), c.wall) << "wall";
  EXPECT_EQ(brain.SideHasGap(c.side), c.gap) << "gap";
  brain.doMoveDiry = 2;
  EXPECT_EQ(brain.CanJumpUpOntoAPlatform(c.side), c.climb) << "climb";
  if (c.platform) {
    ASSERT_TRUE(brain.lastFoundPlatformHeight);
    EXPECT_NEAR(*brain.lastFoundPlatformHeight, *c.platform, 1e-3f);
  }
}

// The bot stands on a floor whose top is y = 0 and whose right edge is x = 5; it reaches 3 up and 3 across, and
// its horizontal probes reach 0.6 from its centre: 0.2 beyond its side. SideHasGap tells whether there is ground
// within jumping distance, so it holds on an open floor too.
const Block kFloor{{0, -0.5f}, {10, 1}};

INSTANTIATE_TEST_SUITE_P(
    Level, NavigationProbes,
    ::testing::Values(
        ProbeCase{"OpenFloor", {kFloor}, {0, kStanding}, 1, true, false, true, false, std::nullopt},
        ProbeCase{"LedgeWithAGapInReach", {kFloor, {{9.5f, -0.5f}, {5, 1}}}, {4.7f, kStanding}, 1, false, false,
                  true, false, std::nullopt},
        ProbeCase{"LedgeWithAGapOutOfReach", {kFloor, {{13.0f, -0.5f}, {5, 1}}}, {4.7f, kStanding}, 1, false,
                  false, false, false, std::nullopt},
        ProbeCase{"AWallBeyondTheProbesReach", {kFloor, {{1.2f, 2.5f}, {0.5f, 5}}}, {0, kStanding}, 1, true, false,
                  true, false, std::nullopt},
        ProbeCase{"ATallWall", {kFloor, {{0.8f, 2.5f}, {0.5f, 5}}}, {0, kStanding}, 1, true, true, true, false,
                  std::nullopt},
        ProbeCase{"AStep", {kFloor, {{1.15f, 0.25f}, {1.2f, 0.5f}}}, {0, kStanding}, 1, true, true, true, true, 0.5f},
        ProbeCase{"AStepUnderACeiling", {kFloor, {{1.15f, 0.25f}, {1.2f, 0.5f}}, {{1.0f, 2.25f}, {4, 0.5f}}},
                  {0, kStanding}, 1, true, true, true, false, std::nullopt},
        ProbeCase{"APlatformWithinReach", {kFloor, {{2.05f, 0.85f}, {3, 0.3f}}}, {0, kStanding}, 1, true, true,
                  true, true, 1.0f},
        ProbeCase{"APlatformTooHighToStandOnWithinTheReach", {kFloor, {{2.05f, 1.25f}, {3, 0.5f}}}, {0, kStanding},
                  1, true, true, true, false, 1.5f},
        ProbeCase{"APlatformAboveTheReach", {kFloor, {{2.05f, 3.75f}, {3, 0.5f}}}, {0, kStanding}, 1, true, false,
                  true, false, std::nullopt}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

TEST(NavigationProbesAir, TheLandingRayTakesTheFirstWorldSurfaceAt45DegreesAndTellsWhetherItIsFloor) {
  // Floor below to the right; a wall to the left.
  ProbeLevel level({{{5, -0.5f}, {10, 1}}, {{-3.0f, 5.0f}, {1, 10}}}, {0, 4.0f});
  AIController& brain = *level.brain;
  EXPECT_TRUE(brain.CanLandSide(1));
  ASSERT_TRUE(brain.lastLandHitPos);
  EXPECT_NEAR(brain.lastLandHitPos->y, 0.0f, 1e-3f);
  EXPECT_NEAR(brain.lastLandHitPos->x, brain.ProbeOrigin().y, 1e-3f) << "as far across as it is down";
  EXPECT_FALSE(brain.CanLandSide(-1)) << "a wall's face is no floor";
  EXPECT_NEAR(brain.lastLandHitPos->x, -2.5f, 1e-3f);
  EXPECT_TRUE(brain.HasGroundBelow()) << "the floor is straight below too";
}

TEST(NavigationProbesAir, TheCeilingProbeReachesOnlyAsHighAsItIsAsked) {
  ProbeLevel level({kFloor, {{0, 2.75f}, {4, 0.5f}}}, {0, kStanding});
  AIController& brain = *level.brain;
  const auto ceiling = brain.CheckCeiling(3.0f);
  ASSERT_TRUE(ceiling);
  EXPECT_NEAR(ceiling->y, 2.5f, 1e-3f);
  EXPECT_FALSE(brain.CheckCeiling(2.0f));
  brain.doMoveDiry = 3;
  brain.CanJumpUpOntoAPlatform(1);
  EXPECT_EQ(brain.doMoveDiry, 3) << "a ceiling in reach keeps the count of jumps";
  brain.maxJumpHeight = 2.0f;
  brain.CanJumpUpOntoAPlatform(1);
  EXPECT_EQ(brain.doMoveDiry, 0) << "none in reach resets it";
}

TEST(NavigationProbesAir, ASteepSurfaceBelowIsPassedOverForTheFloorUnderIt) {
  for (const bool floor : {true, false}) {
    ProbeLevel level(floor ? std::vector<Block>{kFloor} : std::vector<Block>{}, {0, 4.0f});
    // A 60 degree slope under the bot: steeper than the 40 that count as floor.
    Engine::Object& wedge = Engine::Application::Current().scene().CreateObject("Wedge");
    wedge.AddComponent<Engine::PolygonCollider2D>().SetPoints({{-1, 0}, {1, 0}, {1, 3.4641f}});
    Engine::Application::Current().scene().physics().SyncTransforms();
    EXPECT_EQ(level.brain->HasGroundBelow(), floor) << (floor ? "the floor under the slope" : "the slope alone");
  }
}

}  // namespace
}  // namespace Orvane
