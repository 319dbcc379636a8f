// The match camera on the match scene of one application without a room: waiting before the countdown, the
// zoom goal, the frame that finds the target dead, per-frame smoothing, the clamp of a view wider than the map,
// and a shake that moves the drawn view but neither the rig nor the aim.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "base/log/LogCapture.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/GameContent.h"
#include "game/combat/CameraController.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/session/GameApplication.h"

namespace Orvane {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class CameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameContent::Register(app);
    app.scenes().LoadSceneImmediately(GameContent::kMatchScene);
    app.Tick(kFrame);
    rig = app.scene().FindObjectOfType<CameraController>();
    ASSERT_NE(rig, nullptr);
    ASSERT_EQ(rig->gm, &gm()) << "the manager hands itself to the camera at its start";
    map = gm().ChosenMap();
    ASSERT_NE(map, nullptr);
  }

  GameManager& gm() { return *app.match().instance; }
  Engine::Camera& camera() { return *rig->theCamera; }
  Engine::Vec3 rigPosition() const { return rig->transform().position(); }

  /// A combatant of this peer's own (no room), which makes itself the camera's target; its body floats.
  PlayerController& SpawnTarget(Engine::Vec2 at) {
    Engine::Object* object = app.scene().Instantiate("Player", {at.x, at.y, 0.0f}, Engine::Quat(1, 0, 0, 0));
    auto* combatant = object->GetComponent<PlayerController>();
    object->GetComponent<Engine::Rigidbody2D>()->SetBodyType(Engine::RigidbodyType2D::Kinematic);
    return *combatant;
  }

  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) app.Tick(kFrame);
  }

  GameApplication app{[] {
    Engine::ApplicationOptions options;
    options.seed = 11;
    return options;
  }()};
  Engine::Application::Scope scope{app};
  CameraController* rig = nullptr;
  const GameMap* map = nullptr;
};

TEST_F(CameraControllerTest, BeforeTheCountdownTheRigStaysClampedAndTheSizeApproachesTheNoPlayerZoom) {
  PlayerController& target = SpawnTarget({20, 12});
  ASSERT_EQ(rig->target, &target);
  const Engine::Vec3 start = rigPosition();
  camera().orthographicSize = 5.0f;
  float last = camera().orthographicSize;
  for (int frame = 0; frame < 180; ++frame) {
    Tick();
    EXPECT_GT(camera().orthographicSize, last) << "frame " << frame;
    last = camera().orthographicSize;
    ASSERT_EQ(rigPosition(), start) << "frame " << frame << ": no following before the countdown";
  }
  EXPECT_NEAR(camera().orthographicSize, rig->noPlayerZoom, 0.05f);
  // The size closes frame time x zoomSpeed of the gap each frame.
  camera().orthographicSize = 5.0f;
  Tick();
  EXPECT_NEAR(camera().orthographicSize, 5.0f + (rig->noPlayerZoom - 5.0f) * rig->zoomSpeed / 60.0f, 1e-4f);
}

struct ZoomCase {
  const char* name;
  bool countdown;
  bool started;
  bool target;
  bool weapon;
  float speed;
  float expectedOverNormal;  // NaN: the no-player zoom
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class CameraZoomGoal : public CameraControllerTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(CameraZoomGoal, FollowsTheStageTheSpeedAndTheSight) {
  const ZoomCase& c = GetParam();
  rig->normalZoom = 6.0f;
  rig->noPlayerZoom = 12.0f;
  rig->zoomChangeFactor = 0.1f;
  if (c.target) {
    PlayerController& target = SpawnTarget({0, 5});
    target.curWeapon = nullptr;
    if (c.weapon) {
      // A gun of sight 5 on a child of its own, as a held weapon sits under the weapon holder.
      target.curWeapon = &app.scene().CreateObject("Gun", &target.transform()).AddComponent<Weapon>();
      target.curWeapon->sightRange = 5.0f;
    }
    target.object().GetComponent<Engine::Rigidbody2D>()->SetVelocity({c.speed * 0.6f, c.speed * 0.8f});
  }
  gm().startingCountdownStarted = c.countdown;
  gm().gameStarted = c.started;
  const float expected = std::isnan(c.expectedOverNormal) ? 12.0f : 6.0f + c.expectedOverNormal;
  EXPECT_NEAR(rig->zoomGoal(), expected, 1e-4f);
}

const float kNoPlayer = std::nanf("");

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraZoomGoal,
    ::testing::Values(ZoomCase{"NoCountdownYet", false, true, true, true, 10, kNoPlayer},
                      ZoomCase{"NoTarget", true, true, false, false, 0, kNoPlayer},
                      ZoomCase{"CountdownBeforeTheStart", true, false, true, true, 10, 0},
                      // 10 units per second x 0.1, and 0.4 x a sight of 5.
                      ZoomCase{"RunningWithAWeapon", true, true, true, true, 10, 1 + 2},
                      ZoomCase{"RunningUnarmed", true, true, true, false, 10, 1},
                      ZoomCase{"StandingWithAWeapon", true, true, true, true, 0, 2}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

TEST_F(CameraControllerTest, TheFrameThatFindsTheTargetDeadChangesNothingButTheTarget) {
  PlayerController& target = SpawnTarget({2, 6});
  gm().startingCountdownStarted = true;
  gm().gameStarted = true;
  Tick(30);
  const Engine::Vec3 before = rigPosition();
  const float size = camera().orthographicSize;
  ASSERT_NE(size, rig->noPlayerZoom);
  target.isDead = true;
  target.object().GetComponent<Engine::Rigidbody2D>()->SetPosition({-10, 2});
  Tick();
  EXPECT_EQ(rig->target, nullptr);
  EXPECT_EQ(rigPosition(), before);
  EXPECT_EQ(camera().orthographicSize, size);
  // Then the rig holds on the last place the target lived at (within the clamp of the wide view) and widens.
  Tick(240);
  EXPECT_NEAR(rigPosition().x, 2.0f + rig->followOffset.x, 0.05f);
  EXPECT_NEAR(camera().orthographicSize, rig->noPlayerZoom, 0.05f);
}

TEST_F(CameraControllerTest, EachFrameClosesFrameTimeTimesTheSpeedOfTheGapOnEachAxis) {
  rig->xFollowSpeed = 7.0f;
  rig->yFollowSpeed = 3.0f;
  rig->followOffset = {0.0f, 0.0f};
  rig->normalZoom = rig->noPlayerZoom = 4.0f;  // a small view, far from the clamp
  camera().orthographicSize = 4.0f;
  SpawnTarget({2, 8});
  gm().startingCountdownStarted = true;
  const Engine::Vec3 from = rigPosition();
  Tick();
  EXPECT_NEAR(rigPosition().x, from.x + (2.0f - from.x) * 7.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(rigPosition().y, from.y + (8.0f - from.y) * 3.0f / 60.0f, 1e-4f);
  EXPECT_EQ(rigPosition().z, from.z);
}

struct WideViewCase {
  const char* name;
  float startX;
  bool expectLowerBound;
};

void PrintTo(const WideViewCase& c, std::ostream* os) { *os << c.name; }

class CameraWideView : public CameraControllerTest, public ::testing::WithParamInterface<WideViewCase> {};

// A view wider than the map makes the lower x bound exceed the upper one: the rig sits at the lower bound when
// it is left of it and at the upper bound otherwise.
TEST_P(CameraWideView, SitsAtTheBoundItPassed) {
  const WideViewCase& c = GetParam();
  rig->noPlayerZoom = 40.0f;
  camera().orthographicSize = 40.0f;
  rig->transform().SetPosition({c.startX, map->boundOffset.y, 0.0f});
  Tick();
  const float halfWidth = 40.0f * 1280.0f / 720.0f;
  const float hx = map->bounds.x - halfWidth;
  ASSERT_LT(hx, 0.0f);
  const float lower = map->boundOffset.x - hx;
  const float upper = map->boundOffset.x + hx;
  EXPECT_NEAR(rigPosition().x, c.expectLowerBound ? lower : upper, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraWideView,
                         ::testing::Values(WideViewCase{"FarLeft", -200.0f, true},
                                           WideViewCase{"AtTheCentre", 0.0f, true},
                                           WideViewCase{"FarRight", 200.0f, false}),
                         [](const ::testing::TestParamInfo<WideViewCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(CameraControllerTest, AShakeMovesTheDrawnViewButNeitherTheRigNorTheAim) {
  Tick(5);
  const Engine::Vec3 rest = rigPosition();
  const Engine::Vec3 screenCentre(640.0f, 360.0f, 0.0f);
  ASSERT_EQ(rig->shakeOffset(), Engine::Vec2(0.0f));
  Base::LogCapture log(app.log());
  rig->DoShake(0.5f, 0.2f);
  EXPECT_TRUE(log.Contains("Doshake"));
  bool moved = false;
  for (int frame = 0; frame < 11; ++frame) {
    Tick();
    const float offset = glm::length(rig->shakeOffset());
    EXPECT_LE(offset, 0.5f + 1e-5f) << "frame " << frame;
    if (offset > 0.01f) moved = true;
    EXPECT_EQ(rigPosition(), rest) << "frame " << frame;
    const Engine::Vec3 aimed = camera().ScreenToWorldPoint(screenCentre);
    EXPECT_NEAR(aimed.x, rest.x, 1e-4f);
    EXPECT_NEAR(aimed.y, rest.y, 1e-4f);
    // What is drawn is moved by the offset, in pixels.
    const Engine::Projection drawn = camera().ProjectionFor(1280, 720);
    const Engine::Vec2 drawnCentre = drawn.WorldToScreen(Engine::Vec2(rest));
    EXPECT_NEAR(drawnCentre.x, 640.0f - rig->shakeOffset().x * drawn.pixelsPerUnit(), 1e-2f);
  }
  EXPECT_TRUE(moved);
  Tick(3);
  EXPECT_EQ(rig->shakeOffset(), Engine::Vec2(0.0f)) << "the shake is over after its duration";
}

TEST_F(CameraControllerTest, AHurtLocalPlayerShakesTheViewWhenTheMatchSaysSo) {
  ASSERT_TRUE(gm().combat.hurtFlash);
  gm().doCamShakesOnDamage = false;
  gm().combat.hurtFlash();
  Tick();
  EXPECT_EQ(rig->shakeOffset(), Engine::Vec2(0.0f));
  gm().doCamShakesOnDamage = true;
  gm().camShakeAmount = 0.3f;
  gm().camShakeDuration = 0.5f;
  gm().combat.hurtFlash();
  Tick();
  EXPECT_GT(glm::length(rig->shakeOffset()), 0.0f);
}

}  // namespace
}  // namespace Orvane
