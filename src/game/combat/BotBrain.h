#pragma once
// The bot brain on a combatant, as the combatant sees it; the brain component implements it. The combatant
// enables the brain's component only when it is a bot.
namespace Orvane {

class BotBrain {
 public:
  virtual ~BotBrain() = default;
  /// Makes the brain drive the bot with index `botId` (the combatant's creation data).
  virtual void InitializeBot(int botId) = 0;
};

}  // namespace Orvane
