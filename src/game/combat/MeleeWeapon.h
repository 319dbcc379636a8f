#pragma once
// A combatant's melee attack as the combatant sees it; the melee component on the combatant's melee object
// implements it.
namespace Orvane {

class PlayerController;

class MeleeWeapon {
 public:
  virtual ~MeleeWeapon() = default;
  /// Attacks per second: the rate at which the combatant's melee gauge fills.
  virtual float attackSpeed() const = 0;
  /// True while a swing shows; the combatant hides its gun meanwhile.
  virtual bool isAttacking() const = 0;
  /// One swing, on every peer; `mine` on the peer that controls the attacker, which alone deals the damage.
  virtual void Attack(bool mine, PlayerController& player) = 0;
};

}  // namespace Orvane
