#pragma once
// The gun a combatant holds, as the combatant sees it. The weapon component of a weapon template implements
// it; the combatant creates that template under its weapon holder and finds this interface on the copy.
namespace Orvane {

class GameManager;
class PlayerController;

class HeldWeapon {
 public:
  virtual ~HeldWeapon() = default;
  /// Given once, right after the copy is created: who holds it and the match it is used in.
  virtual void SetHolder(PlayerController& owner, GameManager& gm) = 0;
  /// Fires one shot on this peer (every peer runs it, after "Shoot" has placed and aimed the holder).
  virtual void Shoot() = 0;
  /// Refills the ammunition to what the weapon holds when created.
  virtual void RefillAmmo() = 0;
  /// Shots left.
  virtual int ammoLeft() const = 0;
  /// How far the holder sees with this weapon (its sightRange): the match camera zooms out by it.
  virtual float sightDistance() const = 0;
};

}  // namespace Orvane
