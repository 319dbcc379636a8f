#pragma once
// One playable character's definition, read from data/characters.json.
#include <string>
#include <vector>

namespace Orvane {

struct CharacterData {
  std::string displayName;
  std::string icon;                ///< image path, relative to the data folder
  std::string playerTemplateName;  ///< networked combatant template; menu model at "AnimatedPlayers/" + this
  int maxHealth = 100;
  float moveSpeed = 50.0f;  ///< horizontal speed moveSpeed / 10, vertical moveSpeed / 5, world units per second
  float jumpForce = 9.0f;  ///< vertical speed of a jump, world units per second
  std::string startingWeapon;      ///< weapon definition name
  std::string WeaponImage;         ///< image path
  int buyValue = 0;
  int grenades = 0;
  int healthkit = 0;
  /// Names of effects in data/sounds.json; one of a list is picked at random each time.
  std::vector<std::string> footstepSFX;
  std::vector<std::string> jumpSFX;
  std::vector<std::string> landingsSFX;
};

}  // namespace Orvane
