// The fight as a player sees it, drawn off-screen close up: guns in the combatants' hands, a shotgun's fan of
// pellets and a rocket in flight, a grenade, a blade mid-swing, hit effects and a damage number. The frame is
// saved as a PNG to look at (ORVANE_LOOK_DIR, or the test's temporary folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlRenderer.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/ControlsHelp.h"
#include "game/combat/GrenadeController.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Projectile.h"
#include "game/combat/Weapon.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"

namespace Orvane {
namespace {

using Testing::CombatFixture;
using Testing::PositionOf;

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr float kStanding = -7.1f;

std::filesystem::path LookDir() {
  const char* dir = std::getenv("ORVANE_LOOK_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(::testing::TempDir());
}

int Brightness(Engine::Color c) { return c.r + c.g + c.b; }

TEST(FightRender, GunsProjectilesGrenadesBladesAndHitsShowCloseUp) {
  CombatFixture f(2);
  ASSERT_TRUE(f.Start({"Ann", "Bo"}, {"Rex", "Max"}));
  f.Place(0, "Ann", {-14.0f, kStanding});
  f.Place(1, "Bo", {-7.0f, kStanding});
  // Rex fires over Ann from behind her; Ann's fan has a clear way.
  f.Place(0, "Rex", {-18.0f, kStanding});
  f.Place(0, "Max", {-21.0f, kStanding});
  f.controls(0).input.aimPoint = Engine::Vec2(0.0f, -6.5f);
  f.controls(1).input.aimPoint = Engine::Vec2(-30.0f, -6.0f);
  f.Step(40);
  // Ann takes the shotgun (spawnable weapon 2), Rex the launcher (5); Max keeps his pistol.
  f.Call(0, "Ann", MatchProtocol::kGrabWeapon, Net::RpcTarget::AllViaServer, {int32_t{2}, int32_t{-1}});
  f.Call(0, "Rex", MatchProtocol::kGrabWeapon, Net::RpcTarget::AllViaServer, {int32_t{5}, int32_t{-1}});
  f.Step(20);
  PlayerController& ann = *f.Combatant(0, "Ann");
  PlayerController& rex = *f.Combatant(0, "Rex");
  rex.nMousePos = Engine::Vec3(-6.0f, -3.0f, 0.0f);
  f.Step(10);
  f.On(0, [&] {
    ann.curWeapon->Shoot();
    rex.curWeapon->Shoot();
    static_cast<GameApplication&>(f.peer(0)).net().Instantiate("Grenade", {-12.0f, -4.0f, 0.0f}, {1, 0, 0, 0},
                                                               {Engine::Vec2(2.0f, 4.0f), std::string("Ann")});
  });
  PlayerController& bo = *f.Combatant(1, "Bo");
  bo.curMeleeAttackRate = 1.0f;
  f.On(1, [&] { bo.OwnerMeleeAttack(); });
  f.Step(8);

  std::vector<Engine::Vec2> pellets;
  for (Projectile* projectile : f.Flying(0)) {
    if (projectile->object().name() == "Pellet") pellets.emplace_back(projectile->transform().position());
  }
  ASSERT_EQ(pellets.size(), 6u) << "the shotgun's fan in flight";

  Engine::SdlRendererOptions options;
  options.width = kWidth;
  options.height = kHeight;
  options.offscreen = true;
  options.keepFrames = true;
  const auto renderer = Engine::SdlRenderer::Create(options);
  ASSERT_NE(renderer, nullptr);
  auto* sdl = dynamic_cast<Engine::SdlRenderer*>(renderer.get());
  ASSERT_NE(sdl, nullptr);
  Engine::Camera* camera = Engine::Camera::Main(f.peer(0).scene());
  ASSERT_NE(camera, nullptr);
  f.On(0, [&] {
    // The controls' help shows until the countdown ends; this frame is about the fight.
    for (ControlsHelp* help : f.peer(0).scene().FindObjectsOfType<ControlsHelp>()) help->object().SetActive(false);
    camera->transform().SetPosition({-12.0f, -5.5f, 0.0f});
    camera->orthographicSize = 3.2f;
    renderer->Render(f.peer(0).scene());
  });
  EXPECT_TRUE(renderer->SavePng(LookDir() / "orvane-fight-close-up.png"));

  // Something bright is drawn on every pellet; the background there would be dark.
  for (const Engine::Vec2 pellet : pellets) {
    const Engine::Vec3 screen = camera->WorldToScreenPoint({pellet.x, pellet.y, 0.0f});
    if (screen.x < 0 || screen.y < 0 || screen.x >= kWidth || screen.y >= kHeight) continue;
    EXPECT_GT(Brightness(sdl->ReadPixel(static_cast<int>(screen.x), static_cast<int>(screen.y))), 300)
        << "pellet at " << pellet.x << ", " << pellet.y;
  }
}

}  // namespace
}  // namespace Orvane
