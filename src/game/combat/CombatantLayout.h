#pragma once
// The children of a combatant object that the code addresses by index, and small helpers on them.
#include <string_view>

namespace Engine {
class Animator;
class Transform;
}  // namespace Engine

namespace Orvane::CombatantLayout {

/// Carries the look and its animation state machine ("Run", "Jump", "Idle", "Falling", "DieBack", "health").
inline constexpr int kLook = 0;
inline constexpr int kRunDust = 3;
/// The jump and landing effect.
inline constexpr int kJumpDust = 4;
/// The two health-kit effects.
inline constexpr int kHealthKitEffect = 5;
inline constexpr int kHealthKitEffect2 = 6;
/// Child of the weapon holder hidden while a health kit is in use: the equipped weapon's graphic.
inline constexpr int kHolderWeaponGraphic = 1;
/// How many children the code relies on.
inline constexpr int kAddressedChildren = 7;

/// The animation state machine on child kLook of `root`, or none.
Engine::Animator* LookAnimator(const Engine::Transform& root);
/// Sets a bool of that state machine when there is one.
void SetLookBool(const Engine::Transform& root, std::string_view parameter, bool value);
/// Sets a trigger of that state machine when there is one: the look's own animations of an event (a landing,
/// a shot, a swing, a throw, a hit, an emote), which the rules never read.
void SetLookTrigger(const Engine::Transform& root, std::string_view parameter);
/// Sets an int of that state machine when there is one.
void SetLookInteger(const Engine::Transform& root, std::string_view parameter, int value);
/// Shows or hides child `index` of `parent` when it exists.
void SetChildActive(const Engine::Transform& parent, int index, bool active);

}  // namespace Orvane::CombatantLayout
