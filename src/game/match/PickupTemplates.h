#pragma once
// The networked pickup templates the item spawner creates ("WeaponPickup", "PowerUpPickup") and the effect
// where an item is taken ("PickupFlash"): a trigger circle tagged "Pickup" with the pickup's component and a
// child that shows the item floating over its point in a pulsing glow (a power-up's glow takes its icon's
// colour).
namespace Orvane {

class GameApplication;

namespace PickupTemplates {

/// Radius of a pickup's trigger circle, world units.
inline constexpr float kTouchRadius = 0.6f;
/// The glows under the items, looks of data/effects.json.
inline constexpr const char* kWeaponGlow = "WeaponPickupGlow";
inline constexpr const char* kPowerUpGlow = "PowerUpPickupGlow";

void Register(GameApplication& app);

}  // namespace PickupTemplates
}  // namespace Orvane
