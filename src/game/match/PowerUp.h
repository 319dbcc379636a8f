#pragma once
// One kind of power-up as content (data/powerups.json): how its pickup looks, the effect where it is taken,
// and what it gives. Whoever takes one gets one health kit, its grenades and, when it says so, a full weapon.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "game/combat/CombatHooks.h"

namespace Orvane {

struct PowerUp {
  /// The name maps list it by.
  std::string name;
  /// The glyph its pickup shows: "healthKit", "grenade" or "ammo".
  std::string icon;
  Engine::Color iconColor = Engine::Color::White();
  /// Template of the effect created where it is taken; empty for none.
  std::string pickUpEffect;
  /// Sound of its taking; empty: the receiver's own power-up sound.
  std::string pickUpSound;
  /// Kept with the definition; a power-up always gives exactly one health kit, whatever these say.
  int addedHealth = 0;
  int addedHealthkit = 0;
  int addedGrenade = 0;
  bool fullRefillAmmo = false;

  static constexpr const char* kIcons[] = {"healthKit", "grenade", "ammo"};

  /// What the receiver gets besides its one health kit.
  PowerUpGift gift() const { return {addedGrenade, fullRefillAmmo}; }

  /// Parses a "powerUps" list; on a fault returns nothing and sets `error` naming the entry and field.
  static std::optional<std::vector<PowerUp>> ParseList(const std::string& json, std::string& error);
  static std::optional<std::vector<PowerUp>> LoadList(const std::filesystem::path& file, std::string& error);
  static std::filesystem::path DefaultFile();
};

}  // namespace Orvane
