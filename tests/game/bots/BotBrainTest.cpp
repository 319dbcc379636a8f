// The bot brain's decisions on a bare level with a match manager: its thinking cadence across aggressiveness,
// whom it targets, what it does armed and unarmed, the reaction gauge and the emote draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/bots/AIController.h"
#include "game/combat/MeleeWeaponController.h"
#include "game/combat/MovementController.h"
#include "game/combat/PlayerController.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/match/WeaponPickup.h"
#include "game/session/GameApplication.h"

namespace Orvane {
namespace {

using Engine::Vec2;
using Engine::Vec3;

constexpr Vec2 kBody{0.8f, 1.8f};
// Half the body height is 0.9, which leaves a gap of 0.02 between the feet and the floor's top at
// y = 0.
constexpr float kStanding = 0.92f;
// Seconds per frame, so 100 frames make one second.
constexpr float kFrame = 0.01f;

// A floor from x = -20 to 20 (top at y = 0), a match manager whose match runs, and combatants on it.
class BrainArena {
 public:
  BrainArena() : scope_(app_) {
    // A fixed seed makes the brain's random draws the same on each run.
    app_.random().Seed(7);
    Engine::Object& manager = app_.scene().CreateObject("GameManager");
    gm = &manager.AddComponent<GameManager>();
    gm->invulnerabilityDuration = 3.0f;
    Block({0.0f, -0.5f}, {40.0f, 1.0f});
  }

  void Block(Vec2 center, Vec2 size) {
    Engine::Object& block = app_.scene().CreateObject("Block");
    block.transform().SetPosition({center.x, center.y, 0.0f});
    block.AddComponent<Engine::BoxCollider2D>().SetSize(size);
    // Several tests query the physics world without running a frame first, so the new position has
    // to be passed on here.
    app_.scene().physics().SyncTransforms();
  }

  /// A combatant standing at x, no longer invulnerable unless `invulnerable`.
  PlayerController& Combatant(const std::string& name, float x, bool invulnerable = false) {
    Engine::Object& object = app_.scene().CreateObject(name);
    object.SetTag("Player");
    object.transform().SetPosition({x, kStanding, 0.0f});
    // Gravity does not move a kinematic body, so combatants stay where a test puts them, even
    // beyond the end of the floor.
    object.AddComponent<Engine::Rigidbody2D>().SetBodyType(Engine::RigidbodyType2D::Kinematic);
    object.AddComponent<Engine::BoxCollider2D>().SetSize(kBody);
    PlayerController& combatant = object.AddComponent<PlayerController>();
    // The value counts the time already spent protected. Zero means the protection has just begun,
    // and the full 3 seconds mean it is over.
    combatant.curInvulnerability = invulnerable ? 0.0f : gm->invulnerabilityDuration;
    combatant.health = 100;
    app_.scene().physics().SyncTransforms();
    return combatant;
  }

  /// A weapon pickup's touch area at x, on the ground.
  WeaponPickup& Pickup(float x) {
    Engine::Object& object = app_.scene().CreateObject("WeaponPickup");
    object.SetTag("Pickup");
    object.transform().SetPosition({x, 0.5f, 0.0f});
    auto& area = object.AddComponent<Engine::CircleCollider2D>();
    // With its centre at 0.5 the circle just touches the floor. As a trigger it is found by
    // queries but blocks nobody.
    area.SetRadius(0.5f);
    area.SetTrigger(true);
    WeaponPickup& pickup = object.AddComponent<WeaponPickup>();
    app_.scene().physics().SyncTransforms();
    return pickup;
  }

  /// The bot: a combatant with movement, a brain of `aggressiveness` and sight 10, and a gun when `armed`.
  AIController& Bot(float x, int aggressiveness, bool armed) {
    PlayerController& combatant = Combatant("Bot", x);
    MovementController& movement = combatant.object().AddComponent<MovementController>();
    // The movement is wired up by hand, including the grounded flag, so a test can call the brain
    // before any frame has run.
    movement.rg = combatant.object().GetComponent<Engine::Rigidbody2D>();
    movement.isGrounded = true;
    combatant.movementController = &movement;
    if (armed) {
      // A gun of 10 rounds on a child of its own, as a held weapon sits under the weapon holder.
      Engine::Object& gun = app_.scene().CreateObject("Gun", &combatant.transform());
      combatant.curWeapon = &gun.AddComponent<Weapon>();
      combatant.curWeapon->ammo = combatant.curWeapon->curAmmo = 10;
    }
    AIController& brain = combatant.object().AddComponent<AIController>();
    brain.aggressiveness = aggressiveness;
    brain.sightRange = 10.0f;
    // Normally worked out each frame from sightRange and the held weapon. It is set here for the
    // tests that call GetNearestPlayer or FindAWeapon without a frame.
    brain.curSightRange = 10.0f;
    brain.maxJumpHeight = 3.0f;
    brain.maxJumpDistance = 3.0f;
    brain.sideGroundCheckerOffset = 0.5f;
    brain.wallCheckerDistance = 0.6f;
    brain.colliderHeightChecker = {0.0f, 1.5f};
    // Comes last, when the collider from Combatant and the fields above are in place.
    brain.MeasureBody();
    return brain;
  }

  /// The match under way: the brain thinks from the next frame on.
  void Run() {
    // Tests that call the brain's methods directly leave this out, so that no thinking step
    // changes the state they set up.
    gm->gameStarted = true;
    gm->moveControll = true;
    gm->hooks.isMainPanelShown = [] { return true; };
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) app_.Tick(kFrame);
  }

  GameApplication& app() { return app_; }
  GameManager* gm = nullptr;

 private:
  // Has to stand before scope_, which is built from it. Members are destroyed in reverse order, so
  // the scope ends while the application still exists.
  GameApplication app_;
  Engine::Application::Scope scope_;
};

// --- Thinking cadence ----------------------------------------------------------------------------------------

struct CadenceCase {
  // The limits are in seconds. For 3 the lower one is 2 / 3 = 0.667 and the upper one 4 / 3 = 1 in
  // integers. For 5 the integer division gives 0, so the range runs from 0 to 2 / 5 = 0.4.
  int aggressiveness;
  float shortest;
  float longest;
};

class BotBrainCadence : public ::testing::TestWithParam<CadenceCase> {};

// Each thinking step is scheduled when the previous one has run; the time it waits is measured in frames.
TEST_P(BotBrainCadence, TheThinkingDelayStaysWithinItsBounds) {
  const CadenceCase& c = GetParam();
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, c.aggressiveness, true);
  arena.Combatant("Other", 15.0f);  // out of sight; with one combatant left the match would be over
  arena.Run();
  constexpr size_t kSteps = 30;
  std::vector<float> delays;
  float waited = 0.0f;
  bool scheduled = false;
  // The frame limit keeps the test from hanging if the brain stops thinking. It is 200 s of game
  // time, while 30 steps at the longest delay need about 120 s.
  for (int frame = 0; frame < 20000 && delays.size() < kSteps; ++frame) {
    arena.Frames(1);
    if (brain.IsInvoking("DoStep")) {
      // Counting starts at 0 in the first frame that shows the step pending. Seen in three frames
      // and gone in the fourth, it has waited 0.02 s so far, and the line that records it adds the
      // last frame for 0.03 s.
      waited = scheduled ? waited + kFrame : 0.0f;
      scheduled = true;
    } else if (scheduled) {
      delays.push_back(waited + kFrame);
      scheduled = false;
    }
  }
  ASSERT_EQ(delays.size(), kSteps);
  const auto [shortest, longest] = std::minmax_element(delays.begin(), delays.end());
  // Time is only seen in whole frames, so a delay may look one frame shorter or two frames longer
  // than the one drawn.
  EXPECT_GE(*shortest, c.shortest - kFrame);
  EXPECT_LE(*longest, c.longest + 2 * kFrame);
  // Delays that all fall within the bounds could still be constant. For an aggressiveness of 1 the
  // 30 draws have to differ by more than 1 s.
  EXPECT_GT(*longest - *shortest, (c.longest - c.shortest) / 2) << "the draws spread over the range";
}

// 4 / aggressiveness in integers: from 5 on the upper bound is 0, so the draw lies between 0 and 2 / aggressiveness.
INSTANTIATE_TEST_SUITE_P(Aggressiveness, BotBrainCadence,
                         ::testing::Values(CadenceCase{1, 2.0f, 4.0f}, CadenceCase{2, 1.0f, 2.0f},
                                           CadenceCase{3, 0.667f, 1.0f}, CadenceCase{4, 0.5f, 1.0f},
                                           CadenceCase{5, 0.0f, 0.4f}, CadenceCase{10, 0.0f, 0.2f}),
                         [](const auto& info) { return "A" + std::to_string(info.param.aggressiveness); });

// --- Targets -------------------------------------------------------------------------------------------------

TEST(BotBrainTargets, AnInvulnerableCombatantOrOneOutOfSightIsNoTarget) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  arena.Combatant("Fresh", 2.0f, true);
  // The body is 0.8 wide, so its near edge is at 10.1 and still outside the sight of 10.
  arena.Combatant("Far", -10.5f);
  brain.GetNearestPlayer();
  EXPECT_EQ(brain.nearestPlayer(), nullptr);
  PlayerController& open = arena.Combatant("Open", 6.0f);
  brain.GetNearestPlayer();
  EXPECT_EQ(brain.nearestPlayer(), &open) << "the farther one that can be hurt";
  // No frame runs in this test, so nothing recalculates the value set here. Far at 10.5 and Open
  // at 11.5 are now both in reach.
  brain.curSightRange = 12.0f;
  open.object().transform().SetPosition({11.5f, kStanding, 0.0f});
  arena.app().scene().physics().SyncTransforms();
  brain.GetNearestPlayer();
  EXPECT_EQ(brain.nearestPlayer()->object().name(), "Far") << "a wider sight takes in the nearer of the two";
}

TEST(BotBrainTargets, TheHeldWeaponsSightWidensThePerception) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  // The second combatant keeps the match going, and at 30 it stays out of sight even with the
  // weapon's bonus.
  arena.Combatant("Other", 30.0f);
  // The bonus is added to the brain's own range: 10 + 5 = 15.
  brain.player->curWeapon->sightRange = 5.0f;
  arena.Run();
  arena.Frames(1);
  EXPECT_FLOAT_EQ(brain.curSightRange, 15.0f);
  brain.player->curWeapon = nullptr;
  arena.Frames(1);
  EXPECT_FLOAT_EQ(brain.curSightRange, 10.0f) << "nothing added without a weapon";
}

TEST(BotBrainTargets, OfTwoAtEqualDistanceTheOneTheOverlapReportsFirstIsKept) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  arena.Combatant("Left", -4.0f);
  arena.Combatant("Right", 4.0f);
  std::string first;
  // The order of the results is up to the physics world, so the test asks the same query and takes
  // its answer as the expectation. The names are filtered because the bot and the floor are in the
  // circle as well.
  for (Engine::Collider2D* collider : arena.app().scene().physics().OverlapCircleAll(Vec2(0, kStanding), 10.0f)) {
    const std::string& name = collider->object().name();
    if (first.empty() && (name == "Left" || name == "Right")) first = name;
  }
  brain.GetNearestPlayer();
  ASSERT_NE(brain.nearestPlayer(), nullptr);
  EXPECT_EQ(brain.nearestPlayer()->object().name(), first);
}

TEST(BotBrainTargets, ATargetThatIsDestroyedCountsAsNone) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  PlayerController& target = arena.Combatant("Target", 3.0f);
  brain.GetNearestPlayer();
  ASSERT_EQ(brain.nearestPlayer(), &target);
  // The brain remembers its target between calls. After the frame that follows, it must report
  // none instead of handing out a pointer to the destroyed combatant.
  arena.app().scene().Destroy(target.object());
  arena.Frames(1);
  EXPECT_EQ(brain.nearestPlayer(), nullptr);
  EXPECT_FALSE(brain.CanSeeTargetPlayer());
}

// --- Attack and pursuit --------------------------------------------------------------------------------------

TEST(BotBrainAttack, AnArmedBotShootsATargetInSightStandingAndDoesNotChaseOneBehindAWall) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  PlayerController& target = arena.Combatant("Target", 6.0f);
  // The wander point lies on the other side from the target, so the sign of xMovement tells which
  // one the bot heads for. The movement starts at 1 so that the 0 below can only come from Attack.
  brain.wanderPos = {-8.0f, 0.0f, 0.0f};
  brain.xMovement = 1.0f;
  brain.GetNearestPlayer();
  ASSERT_TRUE(brain.CanSeeTargetPlayer());
  brain.Attack();
  EXPECT_TRUE(brain.doShoot);
  EXPECT_FALSE(brain.doMeleeAttack);
  EXPECT_EQ(brain.xMovement, 0.0f) << "stands to shoot";
  EXPECT_EQ(brain.targetAimPos, target.transform().position()) << "aims at the target's eyes";

  // The wall stands between x = 2.75 and 3.25, from the floor to y = 4, across the line to the
  // target. The target itself is kept and only the view of it is lost.
  arena.Block({3.0f, 2.0f}, {0.5f, 4.0f});
  EXPECT_FALSE(brain.CanSeeTargetPlayer());
  brain.Attack();
  EXPECT_FALSE(brain.doShoot);
  EXPECT_EQ(brain.targetAimPos, brain.wanderPos) << "heads for where it wanders, not for the target";
  EXPECT_EQ(brain.xMovement, -1.0f);
}

struct MeleeCase {
  const char* name;
  float reach;
  float target;
  bool strikes;
};

class BotBrainMelee : public ::testing::TestWithParam<MeleeCase> {};

// An armed bot with a target in sight: within its melee weapon's reach it stands and strikes instead of shooting,
// beyond it it shoots; the swing reaches the combatant once the reaction gauge is full.
TEST_P(BotBrainMelee, StrikesWithinTheMeleeWeaponsReachEvenWhenArmed) {
  const MeleeCase& c = GetParam();
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 10, true);
  Engine::Object& blade = arena.app().scene().CreateObject("Blade", &brain.transform());
  brain.player->meleeWeapon = &blade.AddComponent<MeleeWeaponController>();
  brain.player->meleeWeapon->attackRange = {c.reach, 1.4f};
  arena.Combatant("Target", c.target);
  brain.xMovement = 1.0f;
  brain.GetNearestPlayer();
  ASSERT_NE(brain.nearestPlayer(), nullptr);
  brain.Attack();
  EXPECT_EQ(brain.doMeleeAttack, c.strikes);
  EXPECT_EQ(brain.doShoot, !c.strikes);
  EXPECT_EQ(brain.xMovement, 0.0f) << "stands either way";

  brain.player->curMeleeAttackRate = 1.0f;
  arena.Run();
  arena.Frames(100);
  EXPECT_EQ(brain.player->curMeleeAttackRate < 1.0f, c.strikes) << "a full melee gauge is spent on a swing";
}

INSTANTIATE_TEST_SUITE_P(Reach, BotBrainMelee,
                         ::testing::Values(MeleeCase{"Within", 1.5f, 1.2f, true},
                                           MeleeCase{"AtTheEdge", 1.5f, 1.5f, true},
                                           MeleeCase{"Beyond", 1.5f, 1.8f, false},
                                           MeleeCase{"LongerBlade", 2.5f, 1.8f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BotBrainAttack, WithoutAMeleeWeaponABotNeverStrikes) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 10, false);
  arena.Combatant("Target", 0.0f);
  brain.GetNearestPlayer();
  ASSERT_NE(brain.nearestPlayer(), nullptr) << "even a target standing where the bot stands";
  brain.Attack();
  EXPECT_FALSE(brain.doMeleeAttack);
}

TEST(BotBrainAttack, AnotherCombatantInTheLineOfSightBlocksIt) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  arena.Combatant("Target", 6.0f);
  brain.GetNearestPlayer();
  // Added after the target was chosen, so the choice stays with the combatant at 6. Being
  // invulnerable rules out a target but does not make the body transparent.
  arena.Combatant("Between", 3.0f, true);
  EXPECT_FALSE(brain.CanSeeTargetPlayer());
}

TEST(BotBrainAttack, AnUnarmedBotRunsAtItsTargetUnlessItIsWanderingAndWantsToEmote) {
  for (const bool wandering : {false, true}) {
    SCOPED_TRACE(wandering ? "wandering" : "pursuing");
    BrainArena arena;
    AIController& brain = arena.Bot(0.0f, 5, false);
    PlayerController& target = arena.Combatant("Target", -6.0f);
    // Wander point and target lie on opposite sides, so a movement of 1 means wandering and -1
    // means pursuit.
    brain.wanderPos = {8.0f, 1.0f, 0.0f};
    brain.wanderDelay = wandering ? 1.0f : 0.0f;
    // Set beforehand to show that Attack clears an old decision to shoot when the bot has no
    // weapon.
    brain.doShoot = true;
    brain.GetNearestPlayer();
    brain.Attack();
    EXPECT_FALSE(brain.doShoot);
    EXPECT_FALSE(brain.doMeleeAttack);
    EXPECT_EQ(brain.chosenEmote, 1);
    EXPECT_EQ(brain.targetAimPos, wandering ? brain.wanderPos : target.transform().position());
    EXPECT_EQ(brain.xMovement, wandering ? 1.0f : -1.0f);
  }
}

TEST(BotBrainAttack, ABotWithAnEmptyGunCountsAsUnarmed) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  // The gun stays in hand, only its rounds are gone. The bot then runs at the target as if it held
  // nothing.
  brain.player->curWeapon->curAmmo = 0;
  EXPECT_FALSE(brain.HasWeaponAndAmmo());
  PlayerController& target = arena.Combatant("Target", 6.0f);
  brain.GetNearestPlayer();
  brain.Attack();
  EXPECT_FALSE(brain.doShoot);
  EXPECT_EQ(brain.targetAimPos, target.transform().position());
}

TEST(BotBrainWander, OutsideTheSafeCircleTheBotWandersTowardsTheNextOne) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  Engine::Object& next = arena.app().scene().CreateObject("TargetCircle");
  next.transform().SetPosition({12.0f, 3.0f, 0.0f});
  brain.player->TargetCircle = &next.transform();
  brain.wanderPos = {-5.0f, 0.0f, 0.0f};
  brain.DoStep();
  EXPECT_NE(brain.wanderPos, next.transform().position()) << "inside it the bot wanders anywhere";
  // The flag is true while the bot is outside the safe circle. Only this changes between the two
  // steps, so it alone decides whether the wander point becomes the next circle's position.
  brain.player->isPlayerColliding = true;
  brain.DoStep();
  EXPECT_EQ(brain.wanderPos, next.transform().position());
}

TEST(BotBrainPickups, TheNearestWeaponPickupInSightIsTheOneToGoFor) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, false);
  // The circle's near edge is at 10.5, just beyond the sight of 10.
  arena.Pickup(11.0f);
  brain.FindAWeapon();
  EXPECT_EQ(brain.nearestWeapon(), nullptr) << "out of sight";
  arena.Pickup(-6.0f);
  // Distance counts on both sides of the bot, so the one at 4 beats the one at -6 that was created
  // earlier.
  WeaponPickup& near = arena.Pickup(4.0f);
  brain.FindAWeapon();
  EXPECT_EQ(brain.nearestWeapon(), &near);
  arena.app().scene().Destroy(near.object());
  arena.Frames(1);
  EXPECT_EQ(brain.nearestWeapon(), nullptr) << "a pickup taken and gone counts as none";
}

// The target and pickup fields are x positions, and forPickup tells which of the two the bot
// should aim at.
struct UnarmedCase {
  const char* name;
  float target;
  float pickup;
  bool forPickup;
};

class BotBrainUnarmed : public ::testing::TestWithParam<UnarmedCase> {};

// Target and pickup on opposite sides, so the way the bot turns tells which it went for.
TEST_P(BotBrainUnarmed, GoesForTheNearerOfTargetAndPickupThePickupAtEqualDistance) {
  const UnarmedCase& c = GetParam();
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, false);
  PlayerController& target = arena.Combatant("Target", c.target);
  // Pickup places the circle at y = 0.5. Left there, a pickup 5 units to the side would be about
  // 5.02 away from the bot, and the case of equal distance would not be equal.
  WeaponPickup& pickup = arena.Pickup(c.pickup);
  // Level with the bot's position, so distance compares as the brain sees it.
  pickup.transform().SetPosition({c.pickup, kStanding, 0.0f});
  arena.app().scene().physics().SyncTransforms();
  brain.GetNearestPlayer();
  brain.FindAWeapon();
  ASSERT_NE(brain.nearestWeapon(), nullptr);
  brain.Attack();
  EXPECT_EQ(brain.targetAimPos, c.forPickup ? pickup.transform().position() : target.transform().position());
}

INSTANTIATE_TEST_SUITE_P(Choice, BotBrainUnarmed,
                         ::testing::Values(UnarmedCase{"PickupNearer", 6.0f, -3.0f, true},
                                           UnarmedCase{"TargetNearer", 3.0f, -6.0f, false},
                                           UnarmedCase{"EqualDistance", 5.0f, -5.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Reaction gauge and emotes -------------------------------------------------------------------------------

// The gun's ammunition comes and goes every other frame, so the decision to fire does too.
TEST(BotBrainReaction, AFireDecisionFlippingEveryOtherFrameNeverFiresAndAHeldOneDoes) {
  for (const bool flipping : {true, false}) {
    SCOPED_TRACE(flipping ? "flipping" : "held");
    BrainArena arena;
    AIController& brain = arena.Bot(0.0f, 10, true);
    arena.Combatant("Target", 6.0f);
    Weapon& gun = *brain.player->curWeapon;
    arena.Run();
    bool fired = false;
    float highest = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
      // Even frames leave the gun empty and odd frames give it one round, so the wish to fire
      // never lasts for two frames in a row.
      if (flipping) gun.curAmmo = frame % 2;
      arena.Frames(1);
      // Collected after each frame, as a shot may be over before the loop ends.
      fired = fired || brain.player->shooting;
      highest = std::max(highest, brain.curReactDelay);
    }
    EXPECT_NE(brain.nearestPlayer(), nullptr);
    // In the held case 3 seconds are enough for the gauge to fill and the bot to fire. This shows
    // that the flipping case fails to fire because of the interruptions, not for lack of time.
    EXPECT_EQ(fired, !flipping);
    if (flipping) {
      EXPECT_LT(highest, 1.0f) << "the gauge restarts from 0 each time";
    }
  }
}

TEST(BotBrainEmotes, ADrawOfZeroSilencesTheBotForGood) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  arena.Combatant("Target", 6.0f);
  // Set by hand in place of a random draw. A target is in sight for 3 seconds, so the bot has an
  // occasion to choose again and must not take it.
  brain.chosenEmote = 0;
  arena.Run();
  arena.Frames(300);
  EXPECT_NE(brain.nearestPlayer(), nullptr);
  EXPECT_EQ(brain.chosenEmote, 0) << "never drawn again";
}

TEST(BotBrainEmotes, ADueEmoteIsSentAndTheChoiceStartsAgain) {
  BrainArena arena;
  AIController& brain = arena.Bot(0.0f, 5, true);
  brain.chosenEmote = 1;
  // The match is not started here, yet the emote still comes due within these 5.1 seconds. The -1
  // afterwards means that no emote is chosen, unlike 0, which rules out further draws.
  arena.Frames(510);
  EXPECT_EQ(brain.chosenEmote, -1);
}

}  // namespace
}  // namespace Orvane
