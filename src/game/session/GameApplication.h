#pragma once
// One peer of the game: the engine application plus the game's per-peer session state.
#include "engine/core/Application.h"
#include "game/session/DataCarrier.h"

namespace Orvane {

class GameApplication : public Engine::Application {
 public:
  explicit GameApplication(Engine::ApplicationOptions options = {});

  /// The game application being stepped.
  static GameApplication& Current();

  DataCarrier& dataCarrier() { return dataCarrier_; }

 private:
  DataCarrier dataCarrier_;
};

}  // namespace Orvane
