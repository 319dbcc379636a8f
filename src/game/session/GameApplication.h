#pragma once
// One peer of the game: the engine application plus the game's per-peer session state.
#include <memory>

#include "engine/core/Application.h"
#include "game/session/DataCarrier.h"
#include "game/session/GameAudio.h"
#include "game/session/NetSession.h"

namespace Orvane {

class Connector;
class GameManager;

class GameApplication : public Engine::Application {
 public:
  explicit GameApplication(Engine::ApplicationOptions options = {}, NetSessionOptions net = {});
  ~GameApplication() override;

  /// The game application being stepped.
  static GameApplication& Current();

  DataCarrier& dataCarrier() { return dataCarrier_; }
  NetSession& net() { return *net_; }
  /// Every sound the game plays goes through here (it honours "Sound" and "Music").
  GameAudio& gameAudio() { return *gameAudio_; }

  /// Slot behind the menu Connector's class-wide `instance`: set by the Connector at its start, cleared when
  /// it is destroyed. Not owned.
  Connector* connectorInstance = nullptr;

  /// The match manager's class-wide values, one set per peer: the live manager (none outside the match
  /// scene) and the draw flag of the last finished match, which the menus read after the scene is gone.
  struct MatchSlot {
    GameManager* instance = nullptr;
    bool isDraw = false;
  };
  MatchSlot& match() { return match_; }

  /// A window goes to fill its display, or back (the button "Fullscreen", F11, in every scene; the pause menu).
  void ToggleFullscreen();

 protected:
  void BeforeFrame() override;

 private:
  DataCarrier dataCarrier_;
  MatchSlot match_;
  std::unique_ptr<NetSession> net_;
  std::unique_ptr<GameAudio> gameAudio_;
};

}  // namespace Orvane
