#pragma once
// One peer of the game: the engine application plus the game's per-peer session state.
#include <memory>

#include "engine/core/Application.h"
#include "game/session/DataCarrier.h"
#include "game/session/NetSession.h"

namespace Orvane {

class GameApplication : public Engine::Application {
 public:
  explicit GameApplication(Engine::ApplicationOptions options = {}, NetSessionOptions net = {});
  ~GameApplication() override;

  /// The game application being stepped.
  static GameApplication& Current();

  DataCarrier& dataCarrier() { return dataCarrier_; }
  NetSession& net() { return *net_; }

 protected:
  void BeforeFrame() override;

 private:
  DataCarrier dataCarrier_;
  std::unique_ptr<NetSession> net_;
};

}  // namespace Orvane
