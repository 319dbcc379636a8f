// The combatant as a player sees it in a running match, drawn off-screen close up: its states brought about by
// the combatant's own operations and calls (a shot, a swing, a throw, emotes, a hit, a kit, running, jumping,
// thrust, falling, landing, dying, the spawn shield), and every character side by side. With ORVANE_LOOK_DIR
// set, the sheets are saved as PNGs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/combat/CombatFixture.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/harness/ContactSheet.h"

namespace Orvane {
namespace {

using Engine::Color;
using Engine::Vec2;
using Testing::CombatFixture;
using Testing::ContactSheet;
using Testing::PositionOf;

// Takes one combatant, Ann, through a table of 19 states in a single running match, draws each
// into its own cell of a contact sheet, then compares the cells by pixel counts. The states run in
// table order in one scene, so each starts from the position, motion and input the one before it
// left: fall follows thrust, land follows fall, and fading is the death of dying seen later. A
// state's index is also its cell number, which is how the checks find a picture by name.
constexpr float kFrame = 1.0f / 60.0f;
// Rounds to the nearest frame: 0.03 s is 1.8 frames and gives 2, 0.12 s is 7.2 and gives 7.
// Without the added half, float error could cost a whole number of frames its last one.
int Frames(float seconds) { return static_cast<int>(seconds / kFrame + 0.5f); }

class CombatantRender : public ::testing::Test {
 protected:
  PlayerController& Ann() { return *f.Combatant(0, "Ann"); }
  void Shoot(int cell, PlayerController& who) {
    f.On(0, [&] { sheet.Shoot(cell, f.peer(0).scene(), who.object(), PositionOf(who) + Vec2(0.0f, 0.2f)); });
  }
  // The aim point is a place in the world and not a direction, so it has to be set again once she
  // has moved, as after the run.
  void AimRight() { f.controls(0).input.aimPoint = PositionOf(Ann()) + Vec2(4.0f, 0.6f); }

  CombatFixture f{1};
  // 5 by 4 is 20 cells for 19 states; a longer table needs a larger sheet.
  ContactSheet sheet{5, 4, 200, 3.4f};
};

// The picture is taken between act and after, so after can end the state or wait it out without
// showing in its own cell.
struct State {
  const char* name;
  std::function<void()> act;
  float seconds;  ///< from the act to the picture
  std::function<void()> after = [] {};
};

TEST_F(CombatantRender, EveryStateBroughtAboutByTheCombatantDrawsDifferently) {
  ASSERT_TRUE(f.Start({"Ann"}, {"Bo"}, 1.0f));  // a match starts with two combatants
  f.Place(0, "Ann", {-8.5f, -7.0f});
  f.Place(0, "Bo", {15.0f, -1.5f});
  // A reference to the live input: what one state sets stays held until another changes it. Thrust
  // has no after, so its upward 1 lasts until fall sets -1, and that lasts until land clears it.
  auto& in = f.controls(0).input;
  const auto call = [&](const char* method, std::vector<Engine::Value> args) {
    f.Call(0, "Ann", method, Net::RpcTarget::All, args);
  };
  const std::vector<State> states = {
      {"shield", [] {}, 0.1f, [&] { f.Step(Frames(1.2f)); }},
      {"idle", [] {}, 0.3f},
      {"aim up", [&] { in.aimPoint = PositionOf(Ann()) + Vec2(1.5f, 3.0f); }, 0.3f},
      {"aim down", [&] { in.aimPoint = PositionOf(Ann()) + Vec2(2.5f, -2.0f); }, 0.3f, [&] { AimRight(); }},
      {"fire", [&] { call("Shoot", {Ann().mousePos, PositionOf(Ann())}); }, 0.03f, [&] { f.Step(20); }},
      {"melee", [&] { call("MeleeAttack", {}); }, 0.1f, [&] { f.Step(40); }},
      {"throw", [&] { call("ThrowGrenade", {}); }, 0.15f, [&] { f.Step(40); }},
      {"emote 0", [&] { call("Emote", {int32_t{0}}); }, 0.4f, [&] { f.Step(Frames(2.0f)); }},
      {"emote 1", [&] { call("Emote", {int32_t{1}}); }, 0.4f, [&] { f.Step(Frames(2.0f)); }},
      {"emote 2", [&] { call("Emote", {int32_t{2}}); }, 0.4f, [&] { f.Step(Frames(1.5f)); }},
      {"hurt", [&] { call("Hurt", {std::string("Bo"), int32_t{5}, false}); }, 0.05f, [&] { f.Step(30); }},
      {"heal", [&] { in.healthKitPressed = true; }, 0.5f, [&] { f.Step(Frames(2.5f)); }},
      {"run", [&] { in.horizontalRaw = in.horizontal = 1.0f; }, 0.35f,
       [&] {
         in.horizontalRaw = in.horizontal = 0.0f;
         f.Step(30);
         AimRight();
       }},
      {"jump", [&] { in.jump = true; }, 0.12f, [&] { in.jump = false; }},
      {"thrust", [&] { in.verticalRaw = 1.0f; }, 0.4f},
      {"fall", [&] { in.verticalRaw = -1.0f; }, 0.25f,
       [&] { ASSERT_TRUE(f.StepUntil([&] { return Ann().movementController->isGrounded; }, 300)); }},
      {"land", [] {}, 0.05f, [&] {
         in.verticalRaw = 0.0f;
         f.Step(40);
       }},
      {"dying", [&] { call("Hurt", {std::string("Bo"), int32_t{1000}, false}); }, 0.35f},
      {"fading", [] {}, 0.55f},
  };
  for (size_t i = 0; i < states.size(); ++i) {
    states[i].act();
    f.Step(Frames(states[i].seconds));
    if (in.jump) in.jump = false;
    // Death can take her out of the match, and Shoot dereferences her, so a missing combatant ends
    // the test here with the state's name.
    ASSERT_NE(f.Combatant(0, "Ann"), nullptr) << states[i].name;
    Shoot(static_cast<int>(i), Ann());
    states[i].after();
  }
  // Saved ahead of the comparisons, so the pictures are there to look at when one of those fails.
  EXPECT_TRUE(sheet.SaveIfAsked("combatant-match-states.png"));
  // An unknown name records a failure and falls back to cell 0, the shield. ASSERT_TRUE would not
  // compile here, as it returns void from a lambda that returns an int.
  const auto cell = [&](const char* name) {
    for (size_t i = 0; i < states.size(); ++i) {
      if (std::string(states[i].name) == name) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no state " << name;
    return 0;
  };
  // The effects of a state show in its own colour, beyond what the figure has of it anyway.
  const auto flame = [](Color c) { return c.r > 200 && c.g > 110 && c.b < 170 && c.r > c.b + 70; };
  // Green may lean towards blue but not towards red: (60, 200, 170) counts, (160, 200, 60) does
  // not.
  const auto green = [](Color c) { return c.g > c.r + 50 && c.g > c.b + 20; };
  const auto blue = [](Color c) { return c.b > c.r + 40 && c.b > 120; };
  const auto red = [](Color c) { return c.r > c.g + 50 && c.r > c.b + 50; };
  // Each effect is measured against a state without it, so colours of the figure or the background
  // cancel out. If jump had 40 flame pixels, thrust would need at least 71.
  EXPECT_GT(sheet.Count(cell("thrust"), flame), sheet.Count(cell("jump"), flame) + 30) << "boot thrusters";
  EXPECT_GT(sheet.Count(cell("heal"), green), sheet.Count(cell("idle"), green) + 200) << "the kit's aura";
  EXPECT_GT(sheet.Count(cell("shield"), blue), sheet.Count(cell("idle"), blue) + 200) << "the spawn shield";
  EXPECT_GT(sheet.Count(cell("hurt"), red), sheet.Count(cell("idle"), red) + 150) << "the hurt flash";
  EXPECT_LT(sheet.Drawn(cell("fading")), sheet.Drawn(cell("idle"))) << "the dead fade away";
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_GT(sheet.Drawn(static_cast<int>(i)), 300) << states[i].name << " draws the figure";
    // Starting at i + 1 compares each pair once, 171 pairs for 19 states.
    for (size_t j = i + 1; j < states.size(); ++j) {
      EXPECT_GT(sheet.Differing(static_cast<int>(i), static_cast<int>(j)), 60)
          << states[i].name << " and " << states[j].name << " look alike";
    }
  }
}

}  // namespace
}  // namespace Orvane
