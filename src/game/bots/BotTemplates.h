#pragma once
// The bot templates as content (data/bots.json): how eager and how far-sighted each kind of bot is, and how it
// gets about the level. Every peer holds the same list and picks a bot's template from what every peer knows
// (the bot's index and the names the master drew), so a new master's copy of a bot thinks as the old one did.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"

namespace Orvane {

/// One kind of bot: the brain's settings.
struct BotTemplate {
  std::string name;
  /// 1 to 10: thinking rate, aiming and reaction speed, how rarely it idles.
  int aggressiveness = 1;
  /// 1 to 100: base radius within which it perceives enemies and weapon pickups.
  float sightRange = 1.0f;
  float maxJumpHeight = 0.0f;
  float maxJumpDistance = 0.0f;
  float sideGroundCheckerOffset = 0.0f;
  /// Degrees from flat.
  float maxFloorAngle = 40.0f;
  float wallCheckerDistance = 0.0f;
  Engine::Vec2 colliderHeightChecker{0.0f, 1.0f};
  std::string worldTag = "Untagged";
  std::string pickupsTag = "Pickup";
};

class BotTemplates {
 public:
  /// Weakest first, as the file lists them.
  std::vector<BotTemplate> templates;
  /// The template that drives a human's combatant that plays by itself.
  std::string autoplay;
  /// The object template of the bot watcher copied once per bot before the match starts.
  std::string botSpawnerTemplate;

  /// Parses the file; on a fault returns nothing with `error` naming the entry and field.
  static std::optional<BotTemplates> Parse(const std::string& json, std::string& error);
  static std::optional<BotTemplates> Load(const std::filesystem::path& file, std::string& error);
  static std::filesystem::path DefaultFile();
  /// The default file, read once per process (the content never changes while it runs); an unreadable file is
  /// logged once and gives an empty list.
  static const BotTemplates& Default();

  /// The template of bot `botIndex` among bots whose first is named `firstBotName`: the list in turn from a
  /// place the name decides, so a match with several bots meets several kinds, and every peer picks alike.
  const BotTemplate* ForBot(int botIndex, const std::string& firstBotName) const;
  const BotTemplate* Find(const std::string& name) const;
};

}  // namespace Orvane
