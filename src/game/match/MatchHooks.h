#pragma once
// The match manager's calls into the match interface and the camera. Those arrive later; until
// a scene fills a hook in, calling it does nothing.
#include <functional>
#include <string>

namespace Orvane {

class GameManager;

struct MatchHooks {
  /// The camera's reference to the manager, given at Start.
  std::function<void(GameManager&)> giveCameraManager;
  /// The kill feed's line for a death (display names).
  std::function<void(const std::string& dying, const std::string& killer)> someoneKilledSomeone;
  /// A kill-feed line of kind LeftTheGame.
  std::function<void(const std::string& message)> displayLeftTheGame;
  /// Rebuilds the scoreboards.
  std::function<void()> updateBoards;
  /// Whether the match interface shows its main panel (the fight is on). Without the interface the panel counts
  /// as shown once the start countdown has ended, as the interface would show it.
  std::function<bool()> isMainPanelShown;
};

}  // namespace Orvane
