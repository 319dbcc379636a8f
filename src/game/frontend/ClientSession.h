#pragma once
// The `orvane` client as one peer: connects to the room service it is given, takes the player's name and goes
// from the main menu into the match, telling the way there on a line sink and on screen. Headless it presses
// Match by itself; with a window the player presses the button. Which service and which transport is the
// program's choice (apps/orvane), made before the session exists.
#include <memory>
#include <optional>
#include <string>

#include "game/frontend/MatchNarrator.h"
#include "game/frontend/MatchReporter.h"
#include "game/frontend/StatusBoard.h"
#include "game/session/GameApplication.h"

namespace Engine {
class Object;
}

namespace Orvane {

struct ClientSessionOptions {
  /// The player's name; empty keeps the stored "name" (or "Player" when none is stored).
  std::string name;
  /// How the session reaches the room service (its transport factory).
  NetSessionOptions net;
  /// The service as the first line names it ("Connecting to the room service at <where>").
  std::string where;
  /// Presses Match as soon as the menu is in the lobby (headless); otherwise the menu shows a Match button.
  bool autoMatch = true;
  /// The local combatant is driven by a bot brain instead of the controls.
  bool autoplay = false;
  /// The session asks to quit once it has told a match's rankings.
  bool quitWhenRanked = false;
  /// Set: the stored "Map" (the map this player's quick match looks for and shows) is this index.
  std::optional<int> map;
  /// Set: quick-match rooms this player creates have this many places instead of the menu's own number.
  std::optional<int> requiredPlayers;
  Engine::ApplicationOptions app;
};

class ClientSession final : public GameApplication {
 public:
  static constexpr const char* kDefaultName = "Player";

  /// The session in the main menu, connecting.
  ClientSession(ClientSessionOptions options, MatchNarrator::Output output);

  /// The outcome of the last match this session saw to its rankings.
  const std::optional<MatchReporter::Outcome>& outcome() const { return reporter_.outcome(); }

 protected:
  void BeforeFrame() override;

 private:
  void Tell(const std::string& line);
  /// Puts the status panel into the current scene once per scene.
  void ShowStatus();
  /// Applies the session's own settings to the scene's menu or match once per scene.
  void Configure();

  MatchNarrator::Output output_;
  StatusBoard board_;
  MatchNarrator narrator_;
  MatchReporter reporter_;
  std::weak_ptr<Engine::Object> panel_;
  std::weak_ptr<Engine::Object> configured_;
  bool autoplay_;
  bool quitWhenRanked_;
  std::optional<int> requiredPlayers_;
};

}  // namespace Orvane
