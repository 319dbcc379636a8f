#pragma once
// A local watcher of one bot combatant, made by the bot brain for a bot set up before the match started:
// notes when the combatant stops existing and the service time of that moment. Bots are not respawned.
#include <memory>

#include "engine/core/Component.h"

namespace Engine {
class Object;
}

namespace Orvane {

class GameManager;
class PlayerController;

class BotSpawner : public Engine::Component {
 public:
  int botId = 0;
  GameManager* gm = nullptr;
  /// The watched combatant; expires with its object.
  std::weak_ptr<Engine::Object> theBot;
  bool dead = false;
  /// Service time at which the combatant was seen gone.
  double lastDeathTime = 0.0;

  void Awake() override;
  void Update() override;

  void Initialize(int botNo, PlayerController& botPlayer);
  void Died();
};

}  // namespace Orvane
