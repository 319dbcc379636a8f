#pragma once
// The networked pickup templates the item spawner creates ("WeaponPickup", "PowerUpPickup") and the effect
// where an item is taken ("PickupFlash"): a trigger circle tagged "Pickup" with the pickup's component and a
// child that shows the item on a soft disc.
namespace Orvane {

class GameApplication;

namespace PickupTemplates {

/// Radius of a pickup's trigger circle, world units.
inline constexpr float kTouchRadius = 0.6f;

void Register(GameApplication& app);

}  // namespace PickupTemplates
}  // namespace Orvane
