#pragma once
// The number shown where a combatant is hit; the component of the pooled "DamagePopup" objects implements it.
namespace Orvane {

class DamageNumber {
 public:
  virtual ~DamageNumber() = default;
  virtual void Set(int damage) = 0;
};

}  // namespace Orvane
