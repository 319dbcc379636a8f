#pragma once
// Session values handed from one scene to the next during one run; one set per application.
#include <string>
#include <vector>

#include "game/session/CharacterData.h"

namespace Orvane {

class DataCarrier {
 public:
  static constexpr const char* kLoadingScene = "LoadingScreen";

  /// Shown by the main menu's message popup while not empty.
  std::string message;
  /// The scene the loading screen loads next.
  std::string sceneToLoad;
  /// Published as the "character" player property on joining a room. Not loaded from the stored index at start.
  int chosenCharacter = 0;
  /// Empty until the main menu's character selector hands over its list.
  std::vector<CharacterData> characters;

  /// The values of the current application.
  static DataCarrier& Current();
  /// Sets sceneToLoad and loads the loading scene on this device alone.
  static void LoadScene(const std::string& sceneName);
};

}  // namespace Orvane
