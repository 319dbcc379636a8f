#pragma once
// The `orvane` client as one peer: connects to the room service it is given, takes the player's name and goes
// from the main menu into the match, telling the way there on a line sink and on screen. Headless it presses
// Match by itself; with a window the player presses the button. Which service and which transport is the
// program's choice (apps/orvane), made before the session exists.
#include <memory>
#include <optional>
#include <string>

#include "game/frontend/MatchNarrator.h"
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
  /// Set: the session asks to quit this many seconds after "Fight!" (nothing more happens headless yet).
  std::optional<double> stopAfterFight;
  Engine::ApplicationOptions app;
};

class ClientSession final : public GameApplication {
 public:
  static constexpr const char* kDefaultName = "Player";

  /// The session in the main menu, connecting.
  ClientSession(ClientSessionOptions options, MatchNarrator::Output output);

 protected:
  void BeforeFrame() override;

 private:
  void Tell(const std::string& line);
  /// Puts the status panel into the current scene once per scene.
  void ShowStatus();

  MatchNarrator::Output output_;
  StatusBoard board_;
  MatchNarrator narrator_;
  std::weak_ptr<Engine::Object> panel_;
  std::optional<double> stopAfterFight_;
  double sinceFight_ = 0.0;
};

}  // namespace Orvane
