#pragma once
// The combatant, shared by humans and bots: one networked object per participant, present on every peer. The
// controlling peer (the human's own, the master for a bot) reads input or lets the bot brain write it, streams
// the combatant's state, decides its actions and registers its death; every peer applies the same remote calls
// to its own copy and detects the death from that copy's health.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"
#include "game/session/CharacterData.h"
#include "game/session/NetPlayer.h"
#include "game/session/RoomCallbacks.h"
#include "game/session/StateStream.h"

class ObjectPooler;

namespace Engine {
class Animator;
class AudioSource;
class Rigidbody2D;
}  // namespace Engine

namespace Orvane {

class AIController;
class EmoteBubble;
class GameManager;
class GameMap;
class MeleeWeaponController;
class MovementController;
class NetworkView;
class Weapon;
struct PlayerInput;
struct WeaponDefinition;

class PlayerController : public Engine::Component, public StateObserver, public RoomCallbacks {
 public:
  /// One look this combatant can wear: a character definition and the state machine that animates it.
  struct Character {
    CharacterData data;
    Engine::Animator* animator = nullptr;
  };

  // --- Settings (the combatant template) -------------------------------------------------------------------
  /// Every character, in the one character order.
  std::vector<Character> characters;
  /// Networked template a throw creates.
  std::string grenadeTemplate;
  /// Multiplier of the throw vector (grenade point minus weapon holder).
  float grenadeThrowForce = 20.0f;
  /// The bot brain on this object; enabled only on a bot.
  AIController* ai = nullptr;
  Engine::AudioSource* aus = nullptr;
  MovementController* movementController = nullptr;
  /// Holds the equipped weapon and turns towards the aim point; damage numbers appear at it.
  Engine::Transform* weaponHandler = nullptr;
  Engine::Transform* grenadePoint = nullptr;
  MeleeWeaponController* meleeWeapon = nullptr;
  Engine::Object* invulnerabilityIndicator = nullptr;
  /// Sounds, by name; one of hurtSFX plays per hit.
  std::vector<std::string> hurtSFX;
  std::string throwGrenadeSFX;
  std::string UseHealthkitSFX;
  /// Played on every peer as the combatant takes a weapon, or a power-up that names no sound of its own.
  std::string pickupWeaponSFX;
  std::string pickupPowerUpSFX;
  /// Looped while the local player's own combatant thrusts (others' thrusters would drown the match).
  std::string thrustSFX;
  /// Template of the emote bubble, copied once at set-up.
  std::string emotePopupTemplate;
  /// Thrust effects, shown while the combatant rises.
  Engine::Object* LFogParticles = nullptr;
  Engine::Object* RFogParticles = nullptr;
  /// Points to the next safe circle; its child 0 shows while the combatant is outside it.
  Engine::Object* DirectionArrow = nullptr;

  // --- State -----------------------------------------------------------------------------------------------
  /// Index into characters of the look in use.
  int curCharacter = 0;
  int health = 0;
  /// Weapon id that this combatant's hits carry.
  int lastWeaponId = 0;
  /// Set once when death is detected.
  bool isDead = false;
  /// Aim point in world space; streamed.
  Engine::Vec3 mousePos{0.0f};
  /// The equipped weapon, or none.
  Weapon* curWeapon = nullptr;
  /// Template name of the equipped weapon.
  std::string originalWeapon;
  /// This combatant's emote bubble, or none without a bubble template.
  EmoteBubble* curEmote = nullptr;
  /// The latest streamed position, or the one the last "Shoot" carried; (0, 0) until the first.
  Engine::Vec2 moveTo{0.0f};
  int curGrenadeCount = 0;
  int curHealthCount = 0;
  /// Kills in the current streak (counted on the killer's controlling peer).
  int curMultikill = 0;
  ObjectPooler* pooler = nullptr;
  /// Set and cleared by jump pads; blocks jumping.
  bool isOnJumpPad = false;
  GameManager* gm = nullptr;
  /// Aim target from the stream, a "Shoot" call or the bot brain.
  Engine::Vec3 nMousePos{0.0f};
  /// Trigger held; read by the equipped weapon.
  bool shooting = false;
  /// Movement input of this frame; xInput is streamed.
  float xInput = 0.0f;
  float yInput = 0.0f;
  /// Sign of the local player's horizontal input: -1, 0 or 1.
  int x = 0;
  /// The scene object "TargetCircle" (the next safe circle), or none.
  Engine::Transform* TargetCircle = nullptr;
  /// Dead-zone damage accumulator.
  float temphealthcount = 0.0f;
  /// Seconds counted since spawn while the match runs; invulnerable below the match's invulnerabilityDuration.
  float curInvulnerability = 0.0f;
  /// Melee readiness; a swing needs at least 1.
  float curMeleeAttackRate = 0.0f;
  /// Seconds left in which another kill extends the streak.
  float curMultikillDelay = 1.0f;
  /// Display name of whoever hurt this combatant last (its own after dead-zone damage).
  std::string lastDamageDealer;
  /// What dealt that damage, for the kill feed: a gun's name, "melee", or "a blast" (grenades, rockets).
  std::string lastDamageWeapon;
  /// Animation state; moving and isFalling are streamed.
  bool moving = false;
  bool isFalling = false;
  /// Outside the safe zone: set on leaving a "SafeZone" trigger, cleared on entering one.
  bool isPlayerColliding = false;
  /// Bot index from the creation data ([int bot index]); -1 for a human combatant.
  int botId = -1;

  // --- Read-only properties --------------------------------------------------------------------------------
  bool invulnerable() const;
  /// A room-owned combatant rather than a participant's.
  bool isBot() const;
  /// This peer controls the combatant (asked afresh each time: control moves with the master).
  bool IsMine() const;
  /// The owning participant: the view's owner, or for a bot its synthetic participant; none when gone.
  NetPlayerPtr GetOwner() const;
  /// Whether the owner is the local participant.
  bool IsPlayerOurs() const;
  /// The current character's definition, or none before characters are given.
  const CharacterData* CurrentCharacter() const;
  /// Dresses child 0's skeleton in the current character's skin (named after the character).
  void WearCurrentLook();
  /// The owner's display name, or the last one known once the owner has left.
  std::string OwnName() const;
  /// The weapon a weapon id names; none when the id or the weapon is unknown.
  const WeaponDefinition* WeaponOfId(int64_t weaponId) const;
  /// Damage of the weapon a weapon id names; none when the id or the weapon is unknown.
  std::optional<int> WeaponDamage(int64_t weaponId) const;
  /// What a "Hurt" from `attackerName` hit with (see lastDamageWeapon).
  std::string DamageSource(const std::string& attackerName, int value, bool gun) const;

  // --- Lifecycle -------------------------------------------------------------------------------------------
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter2D(Engine::Collider2D& other) override;
  void OnTriggerExit2D(Engine::Collider2D& other) override;
  void OnTriggerStay2D(Engine::Collider2D& other) override;
  void OnPlayerPropertiesUpdate(const NetPlayer& player, const Net::Hashtable& changed) override;
  void OnSerializeState(StateStream& stream) override;

  // --- Life, damage, death ---------------------------------------------------------------------------------
  /// Full health of the chosen character, no weapon.
  void RestartPlayer();
  void EquipStartingWeapon();
  void DisarmItem();
  /// Remote call "Hurt": `value` is a weapon id when `gun`, else the damage.
  void Hurt(std::string fromPlayer, int value, bool gun);
  /// Remote call "UpdateOthers".
  void UpdateOthers(int curHealth);
  /// Dead-zone damage, on the controlling peer: a point on every eleventh call, whose health goes to the
  /// others as "UpdateOthers".
  void DeadZoned();
  void OwnerUseHealthKit();
  void UseHealthKit();
  void healthoff();
  /// Remote calls from a pickup, relayed by the service; only the master hands out items, so a call another
  /// peer sent is refused (logged as its fault).
  void GrabWeapon(int id, int getFromSpawnPoint);
  void ReceivePowerUp(int id, int getFromSpawnPoint);
  void Die(std::string killer);
  /// Adds to the named participant's kills (`kill`), deaths (`death`) and other score (`others` > 0).
  void AddScore(const std::string& player, bool kill, bool death, int others);
  void NetworkDestroy();

  // --- Actions ---------------------------------------------------------------------------------------------
  /// Remote call "Shoot": aim and place the shooter as the call says, then fire the equipped weapon.
  void Shoot(Engine::Vec3 curMousePos, Engine::Vec2 curPlayerPos);
  void OwnerMeleeAttack();
  void MeleeAttack();
  void OwnerThrowGrenade();
  void ThrowGrenade();
  void Jump();
  void JumpOff();
  void JumpParticleOff();
  void Land();
  void Emote(int emote);

 private:
  NetworkView* view() const;
  Engine::Rigidbody2D* body() const;
  const GameMap* ChosenMap() const;
  void CreateWeapon(const std::string& templateName);
  void PlaySound(const std::string& clip);
  void PlayRandomSound(const std::vector<std::string>& clips);
  /// Starts or stops the thrust loop.
  void SoundThrust(bool on);
  /// Whether a position or aim from another peer may touch the simulation; logs the refusal otherwise.
  bool AcceptRemotePoint(Engine::Vec2 point, int32_t sender, const char* what);

  // The per-frame step, by part.
  void StepDead();
  void StepUnderWay(float dt);
  void StepLocalPlayer(const PlayerInput& input, float dt);
  void StepTail(float dt);
  void Interpolate(float dt);
  void DetectDeath();
  /// Whether the remote call being delivered came from the master; logs it as the sender's fault otherwise.
  bool FromMaster(const char* call);
  /// Sends this peer's health to the others' copies (controlling peer).
  void ReportHealth();

  double curTime_ = 0.0;
  double curPosTime_ = 0.0;
  double lastPosTime_ = 0.0;
  double timeToReachPos_ = 0.0;
  Engine::Vec3 positionAtLastPacket_{0.0f};
  /// Written to "Idle" every frame; nothing sets it.
  bool idle_ = false;
  bool lastFrameGrounded_ = false;
  double lastGroundedTime_ = 0.0;
  /// Whether this peer controlled the combatant last frame: input a copy received is not the new
  /// controller's.
  bool wasMine_ = false;
  std::string knownOwnerName_;
  /// Service time of the last health report; hits soon after it are reported too.
  double healthReportedAt_ = -1e9;
  std::weak_ptr<Engine::Object> weaponObject_;
  std::weak_ptr<Engine::Object> emoteObject_;
  int thrustLoop_ = 0;
};

}  // namespace Orvane
