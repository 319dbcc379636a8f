/*
 * Turns the matchmaking JSON into settings that are either complete and range-checked or absent.
 * Load hands the file to Parse, which starts from the struct's defaults, overwrites what it reads
 * and then runs the range checks, so they cover defaults and data alike. The first failure ends
 * the parse.
 */
#include "game/matchmaking/ConnectorSettings.h"

#include "game/session/DataPaths.h"
#include "game/session/JsonData.h"

namespace Orvane {

std::optional<ConnectorSettings> ConnectorSettings::Parse(const std::string& json, std::string& error) {
  const std::optional<JsonData::Json> root = JsonData::ParseObject(json, error);
  if (!root) return std::nullopt;
  ConnectorSettings s;
  const auto read = [&](const char* field, auto& out) { return JsonData::ReadOptional(*root, field, out, error); };
  // The chain stops at the first field that fails, so no later read can replace its message.
  const bool ok = read("gameVersion", s.gameVersion) && read("gameSceneName", s.gameSceneName) &&
                  read("requiredPlayers", s.requiredPlayers) && read("maps", s.maps) &&
                  read("createBots", s.createBots) && read("startCreatingBotsAfter", s.startCreatingBotsAfter) &&
                  read("minBotCreationTime", s.minBotCreationTime) &&
                  read("maxBotCreationTime", s.maxBotCreationTime) && read("botPrefixes", s.botPrefixes);
  if (!ok) return std::nullopt;
  if (s.gameSceneName.empty()) {
    error = "\"gameSceneName\" must name the match scene";
    return std::nullopt;
  }
  if (s.requiredPlayers < 1 || s.requiredPlayers > 255) {
    error = "\"requiredPlayers\" must be 1 to 255";
    return std::nullopt;
  }
  // Checked as a set, since one given bound meets the other's default: a minimum of 4 alone fails
  // against the default maximum of 3.
  if (s.startCreatingBotsAfter < 0 || s.minBotCreationTime < 0 || s.minBotCreationTime > s.maxBotCreationTime) {
    error = "bot delays must be non-negative with \"minBotCreationTime\" <= \"maxBotCreationTime\"";
    return std::nullopt;
  }
  // Neither list has a default, so leaving one out is refused here too.
  if (s.maps.empty() || s.botPrefixes.empty()) {
    error = "\"maps\" and \"botPrefixes\" must not be empty";
    return std::nullopt;
  }
  return s;
}

std::optional<ConnectorSettings> ConnectorSettings::Load(const std::filesystem::path& file, std::string& error) {
  return JsonData::LoadFile(file, error, &ConnectorSettings::Parse);
}

std::filesystem::path ConnectorSettings::DefaultFile() { return DataPaths::Root() / "matchmaking.json"; }

}  // namespace Orvane
