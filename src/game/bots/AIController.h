#pragma once
// The bot brain: on the peer that controls a bot (the master), it writes the same inputs the controls write for a
// human (aim point, movement, trigger) and calls the combatant's melee and jump; everything else is the
// combatant's own behaviour, so other peers see a bot as they see a remote human. It thinks a few times a second
// (DoStep: the nearest enemy, a weapon pickup to go for, where to wander), attacks or pursues every frame, and
// gets about the level with a handful of ray probes (DoMove). It is on every combatant, enabled only on bots and
// on a human's combatant that plays by itself.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Mathf.h"

namespace Engine {
class Collider2D;
class Object;
class RayBatch;
struct RaycastHit2D;
}  // namespace Engine

namespace Orvane {

class GameManager;
class PlayerController;
class WeaponPickup;
struct BotTemplate;

class AIController : public Engine::Component {
 public:
  /// The brain's console message when it has no combatant to drive.
  static constexpr const char* kNoCombatantMessage =
      "<color=yellow>(AI Controller)</color> Please attach a PlayerController component to work with.";
  /// Height and distance step of the scanning probes, world units (added up in single precision).
  static constexpr float kProbeStep = 0.05f;

  // --- Settings (a bot template) ---------------------------------------------------------------------------
  /// Index into the match manager's bots; set by InitializeBot.
  int botID = 0;
  /// 1 to 10; must be at least 1.
  int aggressiveness = 0;
  /// Base perception radius, world units.
  float sightRange = 0.0f;
  /// How high the bot gets up; also how far down a probe looks for ground.
  float maxJumpHeight = 0.0f;
  /// How far sideways a gap may be crossed.
  float maxJumpDistance = 0.0f;
  /// From the bot's position to where the side ground probes start.
  float sideGroundCheckerOffset = 0.0f;
  /// Steepest surface, degrees from flat, that counts as floor.
  float maxFloorAngle = 40.0f;
  /// Length of the horizontal probes.
  float wallCheckerDistance = 0.0f;
  /// How far above and below the bot's position the measurement of its body starts (outside the body).
  Engine::Vec2 colliderHeightChecker{0.0f, 1.0f};
  /// Tag of level geometry.
  std::string worldTag = "Untagged";
  std::string pickupsTag = "Pickup";
  /// Object template of the bot watcher, copied once per bot set up before the match starts.
  std::string botSpawnerTemplate;

  // --- Outputs, fed to the combatant in the next frame -----------------------------------------------------
  Engine::Vec3 aimPos{0.0f};
  /// -1, 0 or 1.
  float xMovement = 0.0f;
  /// Vertical input: the jumps made since the navigation last reset their count.
  float yMovement = 0.0f;
  bool doShoot = false;
  bool doMeleeAttack = false;

  // --- References and state --------------------------------------------------------------------------------
  PlayerController* player = nullptr;
  Engine::Vec3 targetAimPos{0.0f};
  Engine::Vec3 wanderPos{0.0f};
  /// No thinking step is scheduled.
  bool doneStep = false;
  /// The bot may stand still instead of moving.
  bool doIdle = false;
  float curSightRange = 0.0f;
  /// Reaction gauge: attacks reach the combatant only at 1 or more.
  float curReactDelay = 0.0f;
  /// Seconds left in which the bot wanders instead of pursuing; keeps falling below 0.
  float wanderDelay = 0.0f;
  int lastHp = 0;
  /// -1 nothing chosen, 0 silent for good, 1 or more an emote is due.
  int chosenEmote = -1;
  /// The map's playing area: right, left, top and bottom edges.
  float worldBoundXPos = 0.0f;
  float worldBoundXNeg = 0.0f;
  float worldBoundYPos = 0.0f;
  float worldBoundYNeg = 0.0f;

  // --- Navigation state ------------------------------------------------------------------------------------
  /// -1 left, 0 stand, 1 right.
  int doMoveDir = 0;
  /// Jumps since the last reset; written to yMovement.
  int doMoveDiry = 0;
  /// Airborne and no longer above the platform it left.
  bool leftPlatform = false;
  /// Airborne and a landing spot is found.
  bool readyToLand = false;
  std::optional<Engine::Vec2> lastLandHitPos;
  std::optional<float> lastFoundPlatformHeight;
  /// The bot's body height for the probes, measured from its collider on the first move (0 until then).
  float colliderHeight = 0.0f;

  /// The current target; none when there is none or its combatant is gone.
  PlayerController* nearestPlayer() const;
  /// The weapon pickup the bot would go for; none when there is none or it is gone.
  WeaponPickup* nearestWeapon() const;

  /// Takes a bot template's settings.
  void ApplyTemplate(const BotTemplate& settings);

  // --- Lifecycle and decisions -----------------------------------------------------------------------------
  void Awake() override;
  void Update() override;
  /// Called by the combatant at its set-up when it is a bot, with the bot index of its creation data.
  void InitializeBot(int id);
  /// The thinking step (a delayed call by name).
  void DoStep();
  void GetNearestPlayer();
  void FindAWeapon();
  bool CanSeeTargetPlayer() const;
  bool HasWeaponAndAmmo() const;
  void Attack();
  void GotHurt();

  // --- Navigation ------------------------------------------------------------------------------------------
  void DoMove(Engine::Vec3 destination);
  /// Counts the jump and asks the combatant to jump, when it stands on ground.
  void Jump();
  /// The first world hit straight up over `height`, if any.
  std::optional<Engine::Vec2> CheckCeiling(float height) const;
  bool HasGroundBelow() const;
  bool SideHasGround(int side) const;
  bool SideHasWall(int side) const;
  bool SideHasGap(int side) const;
  bool CanLandSide(int side);
  bool CanJumpUpOntoAPlatform(int side);
  /// Where the probes start: the bottom of the body, a probe step up (0 height: the object's position).
  Engine::Vec2 ProbeOrigin() const;
  /// Measures colliderHeight from the combatant's colliders: rays from colliderHeightChecker above and below the
  /// position towards it find the body's top and bottom. Leaves it at 0 when they find no body.
  void MeasureBody();

 private:
  Engine::Routine DoEmote();
  GameManager* manager() const;
  bool MayThink() const;
  void Feed();
  void Decide();
  void Animate();
  void React(float dt);
  /// Settles how the probes see the world: a hit on a level surface, and a hit that stops the body.
  bool IsWorldHit(const Engine::RaycastHit2D& hit) const;
  bool IsFloor(const Engine::RaycastHit2D& hit) const;
  bool IsSolidHit(const Engine::RaycastHit2D& hit) const;
  bool IsOwn(const Engine::Collider2D& collider) const;
  Engine::Vec3 RandomPointInBounds();
  /// The colliders a scanning probe's rays may meet within the box between two corners, gathered once.
  Engine::RayBatch ScanBox(Engine::Vec2 corner, Engine::Vec2 otherCorner) const;
  /// Of the objects around the weapon holder within curSightRange, the nearest that `accept` turns into a T (in
  /// the order the overlap reports them, ties keeping the first); `found` holds its object.
  template <class T, class Accept>
  T* NearestInSight(std::weak_ptr<Engine::Object>& found, Accept accept) const;
  /// Distance from the bot to a point, in three dimensions.
  float DistanceTo(Engine::Vec3 point) const;
  /// How near a target must be to strike at it; below 0 without a melee weapon.
  float MeleeReach() const;
  /// The world bounds of the shown map.
  void TakeWorldBounds();

  std::weak_ptr<Engine::Object> nearestPlayerObject_;
  PlayerController* nearestPlayer_ = nullptr;
  std::weak_ptr<Engine::Object> nearestWeaponObject_;
  WeaponPickup* nearestWeapon_ = nullptr;
  bool bodyMeasured_ = false;
  /// The bottom of the measured body, from the object's position.
  float bodyBottom_ = 0.0f;
  /// The missing-combatant message was written.
  bool toldNoCombatant_ = false;
};

}  // namespace Orvane
