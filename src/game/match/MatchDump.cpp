#include "game/match/MatchDump.h"

#include <fstream>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/combat/CombatantDump.h"
#include "game/combat/PlayerController.h"
#include "game/match/GameManager.h"
#include "game/match/GameMap.h"
#include "game/match/MatchDumpSource.h"
#include "game/session/GameApplication.h"

namespace Orvane {

namespace {

using Json = nlohmann::ordered_json;

// The lifecycle as a player sees it: waiting for the others, the countdown on screen, the fight, the end.
const char* Phase(const GameManager& gm) {
  if (gm.isGameOver) return "over";
  if (!gm.startingCountdownStarted) return "waiting";
  if (gm.countdown() > 0.0f) return "countdown";
  return gm.gameStarted ? "running" : "countdown";
}

Json Participant(const NetPlayer& player) {
  Json out;
  out["name"] = player.name();
  out["actor"] = player.actorNumber();
  out["bot"] = player.isSynthetic();
  out["local"] = player.isLocal();
  out["master"] = player.isMasterClient();
  out["character"] = player.GetInt("character");
  out["kills"] = player.GetInt("kills");
  out["deaths"] = player.GetInt("deaths");
  out["otherScore"] = player.GetInt("otherScore");
  out["score"] = player.GetInt("score");
  return out;
}

void DescribeMatch(GameManager& gm, Json& out) {
  out["phase"] = Phase(gm);
  out["started"] = gm.gameStarted;
  // The match clock exists once the master's "gameStartTime" has arrived.
  out["clock"] = gm.startTime != 0.0 ? Json(gm.elapsedTime) : Json(nullptr);
  out["countdown"] = gm.startingCountdownStarted ? Json(gm.countdown()) : Json(nullptr);
  out["map"] = gm.chosenMap;
  const bool mapShown = gm.chosenMap >= 0 && static_cast<size_t>(gm.chosenMap) < gm.maps.size() &&
                        gm.maps[static_cast<size_t>(gm.chosenMap)];
  if (mapShown) {
    const GameMap& map = *gm.maps[static_cast<size_t>(gm.chosenMap)];
    // The playing area: its centre and half its size, world units.
    out["mapBounds"] = {{"center", {map.boundOffset.x, map.boundOffset.y}}, {"halfSize", {map.bounds.x, map.bounds.y}}};
  }
  out["rankings"] = gm.playerRankings;
  out["draw"] = GameManager::isDraw();
  Json& participants = out["participants"] = Json::array();
  for (const NetPlayerPtr& player : gm.GetPlayerList()) participants.push_back(Participant(*player));
  Json& combatants = out["combatants"] = Json::array();
  for (const PlayerController* combatant : gm.playerControllers) {
    combatants.push_back(CombatantDump::Describe(*combatant));
  }
}

}  // namespace

Json MatchDump::Describe(GameApplication& app) {
  Engine::Application::Scope scope(app);
  Json out;
  out["scene"] = app.scene().name();
  out["frame"] = app.time().frameCount;
  out["peer"] = {{"name", app.net().client().LocalName()}, {"master", app.net().client().IsMaster()},
                 {"inRoom", app.net().client().InRoom()}};
  if (GameManager* gm = GameManager::instance()) DescribeMatch(*gm, out);
  for (const MatchDumpSource* source : app.scene().FindObjectsOfType<MatchDumpSource>()) source->AddToDump(out);
  return out;
}

bool MatchDump::Write(GameApplication& app, const std::filesystem::path& file, std::string& error) {
  std::error_code folderError;  // a folder that cannot be made shows as the file's failure below
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), folderError);
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  // Names come from other peers: bytes that are not UTF-8 are replaced rather than refused.
  stream << Describe(app).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
  stream.close();
  if (!stream) {
    error = "cannot write the dump to " + file.string();
    return false;
  }
  return true;
}

}  // namespace Orvane
