#pragma once
// A combatant's melee attack, on its melee object: one swing is a box check in front of the attacker on the peer
// that controls it, which reports each combatant in the box with "Hurt" and sounds the hit; every peer plays the swing
// and its sound.
// The combatant's gauge (filled at attackSpeed) decides when it may swing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mathf.h"

namespace Engine {
class Animator;
class AudioSource;
}  // namespace Engine

namespace Orvane {

class PlayerController;

/// What a melee template sets.
struct MeleeSettings {
  int damage = 50;
  /// Swings per second.
  float attackSpeed = 4.0f;
  /// Width and height of the damage box; the width also tells a bot how close to strike from.
  Engine::Vec2 attackRange{0.0f};
  /// Height of the box centre above the melee object.
  float attackRangeYOffset = 0.0f;
  std::vector<std::string> attackSFX;
  /// One is played on the attacker's peer for a swing that hurt someone.
  std::vector<std::string> hitSFX;
};

class MeleeWeaponController : public Engine::Component, public MeleeSettings {
 public:
  /// The animation state of a swing; the melee object's state machine shows the blade while it plays.
  static constexpr const char* kAttackState = "MeleeAttack";

  /// The blade; while it shows, the melee weapon counts as attacking.
  Engine::Object* weaponGraphic = nullptr;
  Engine::AudioSource* aus = nullptr;
  Engine::Animator* animator = nullptr;
  /// Whether the blade shows, refreshed every frame. The combatant hides its gun meanwhile.
  bool isAttacking = false;
  /// The combatant that swung last.
  PlayerController* ourPlayer = nullptr;

  /// The centre of the damage box of a swing by `player` (facing its horizontal scale).
  Engine::Vec2 BoxCentre(const PlayerController* player) const;

  /// Whether this weapon swung within the last half second: the time a swing's "Hurt" takes to follow its
  /// "MeleeAttack" on any peer, as both come from the attacker's peer in order.
  bool SwungJustNow() const;

  void Update() override;
  /// One swing, on every peer; `mine` on the peer that controls the attacker, which alone deals the damage.
  void Attack(bool mine, PlayerController& player);

 private:
  double swungAt_ = -1e9;
};

}  // namespace Orvane
