#pragma once
// The object tags that code and scene data share.
namespace Orvane::Tags {

inline constexpr const char* kPlayer = "Player";      // every combatant
inline constexpr const char* kPickup = "Pickup";      // weapon and power-up pickups
inline constexpr const char* kSafeZone = "SafeZone";  // the safe circle's trigger area
inline constexpr const char* kDeadZone = "DeadZone";  // the area in which dead-zone damage applies
inline constexpr const char* kJumpPad = "JumpPad";    // jump pads

}  // namespace Orvane::Tags
