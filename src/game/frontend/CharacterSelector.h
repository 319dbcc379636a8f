#pragma once
// The main menu's master list of character definitions; published to the session when the menu is set up.
#include <vector>

#include "engine/core/Component.h"
#include "game/session/CharacterData.h"

namespace Orvane {

class CharacterSelector : public Engine::Component {
 public:
  /// The characters in their one order (scene data: data/characters.json).
  std::vector<CharacterData> characters;

  void Awake() override;
};

}  // namespace Orvane
