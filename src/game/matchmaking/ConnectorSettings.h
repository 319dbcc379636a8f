#pragma once
// The Connector's settings as the menu scene gives them (data/matchmaking.json); the defaults apply where the
// data says nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Orvane {

struct ConnectorSettings {
  /// Sent when connecting; peers of other versions never meet.
  std::string gameVersion = "0.1";
  /// The match scene; the data must name one.
  std::string gameSceneName;
  /// Maximum participants of a quick-match room, 1 to 255 (it travels as a byte).
  int requiredPlayers = 6;
  /// Display names of the maps; index = the room's "map".
  std::vector<std::string> maps;
  /// Whether the master fills quick-match rooms with bots.
  bool createBots = true;
  /// Seconds from joining a room until bot creation starts.
  float startCreatingBotsAfter = 3.0f;
  /// Seconds, bounds of the random delay between two bots.
  float minBotCreationTime = 1.0f;
  float maxBotCreationTime = 3.0f;
  /// Name stems of bots.
  std::vector<std::string> botPrefixes;

  /// Parses the settings object; on any fault returns nothing and sets `error` to a message naming the field.
  static std::optional<ConnectorSettings> Parse(const std::string& json, std::string& error);
  static std::optional<ConnectorSettings> Load(const std::filesystem::path& file, std::string& error);
  /// data/matchmaking.json under the data folder.
  static std::filesystem::path DefaultFile();
};

}  // namespace Orvane
