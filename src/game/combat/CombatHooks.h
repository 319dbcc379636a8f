#pragma once
// The combatant's calls into parts that arrive later (power-up definitions, the match interface, the match
// camera, the game's audio). The match scene fills them in; an empty hook does nothing, and a missing
// definition ends the operation that needed it.
#include <functional>
#include <optional>
#include <string>

#include "engine/math/Mathf.h"

namespace Orvane {

class PlayerController;

/// What a power-up gives its receiver besides the one health kit every power-up gives.
struct PowerUpGift {
  int addedGrenade = 0;
  bool fullRefillAmmo = false;
};

/// The moments of the fight that make a sound.
enum class CombatSound { Shot, DryClick, Impact, Blast, GrenadeBounce, GrenadeBlast, MeleeSwing, MeleeHit };

struct CombatHooks {
  /// What the named power-up gives; none for one it does not know (the pickup changes nothing).
  std::function<std::optional<PowerUpGift>(const std::string& powerUp)> powerUp;
  /// The named power-up's own pickup sound; none (or empty) plays the combatant's.
  std::function<std::string(const std::string& powerUp)> powerUpSound;
  /// The match interface: a floating bar for a combatant set up on this peer.
  std::function<void(PlayerController&)> spawnFloatingBar;
  /// The match interface: the hurt flash of the local player.
  std::function<void()> hurtFlash;
  /// The match interface: whether the pause menu is open this frame.
  std::function<bool()> isMenuShown;
  /// The match camera follows this combatant (the local player's).
  std::function<void(PlayerController&)> setCameraTarget;
  /// The game's audio: a sound moment on this peer, with the sound's name from the data (what the audio keys
  /// by) and where it is heard. Called whatever the stored "Sound" holds; the audio honours it.
  std::function<void(CombatSound kind, const std::string& sound, Engine::Vec3 where)> combatSound;

  void Sound(CombatSound kind, const std::string& sound, Engine::Vec3 where) const {
    if (combatSound && !sound.empty()) combatSound(kind, sound, where);
  }
};

}  // namespace Orvane
