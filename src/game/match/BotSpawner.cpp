/*
 * Watches one bot through a weak pointer, so it does not keep the bot alive; once a frame finds
 * the object expired or not alive, `dead` stops further checks until Initialize is called again.
 */
#include "game/match/BotSpawner.h"

#include "engine/core/Object.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"

namespace Orvane {

void BotSpawner::Awake() { gm = GameManager::instance(); }

void BotSpawner::Initialize(int botNo, PlayerController& botPlayer) {
  botId = botNo;
  theBot = botPlayer.object().weak_from_this();
  dead = false;
}

void BotSpawner::Update() {
  if (dead) return;
  const std::shared_ptr<Engine::Object> bot = theBot.lock();
  if (!bot || !bot->alive()) Died();
}

void BotSpawner::Died() {
  dead = true;
  lastDeathTime = static_cast<GameApplication&>(app()).net().ServerTime();
}

}  // namespace Orvane
