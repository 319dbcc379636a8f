#include "game/frontend/MatchReporter.h"

#include <cstdio>

#include "base/log/OneLine.h"

#include "engine/core/Object.h"
#include "game/combat/PlayerController.h"
#include "game/frontend/KillFeedListener.h"
#include "game/match/GameManager.h"
#include "game/session/GameApplication.h"
#include "game/session/MatchProtocol.h"

namespace Orvane {

namespace P = MatchProtocol;

std::string MatchReporter::KillLine(GameManager& gm, const std::string& dying, const std::string& killer) {
  if (killer == dying) return dying + " died in the dead zone";
  // The dying copy's own record of its last hit: a guess from the killer's state now would differ per peer.
  std::string weapon;
  if (const PlayerController* victim = gm.GetPlayerControllerOfPlayer(dying)) weapon = victim->lastDamageWeapon;
  return killer + " killed " + dying + (weapon.empty() ? "" : " with " + weapon);
}

// Lines quote names from peers; each stays one line.
void MatchReporter::Tell(const std::string& line) { output_(Base::OneLine(line)); }

void MatchReporter::Watch(GameManager& gm) {
  watched_ = gm.object().weak_from_this();
  // -1 means no count yet, so the first poll of a started match tells nothing.
  survivors_ = -1;
  outcome_.reset();
  gm.object().AddComponent<KillFeedListener>([this](const std::string& dying, const std::string& killer) {
    if (GameManager* current = GameManager::instance()) Tell(KillLine(*current, dying, killer));
  });
}

void MatchReporter::Poll(GameApplication& app) {
  GameManager* gm = app.match().instance;
  if (!gm) return;
  // An expired object locks to null and counts as a different one. Watching only on a change keeps
  // a single listener per manager, or each kill would be told twice.
  if (watched_.lock().get() != &gm->object()) Watch(*gm);
  if (!gm->gameStarted) return;
  int standing = 0;
  for (const PlayerController* combatant : gm->playerControllers) standing += combatant->isDead ? 0 : 1;
  // Combatants still arriving from other peers raise the count; only a death lowers it.
  if (survivors_ >= 0 && standing < survivors_) {
    Tell(std::to_string(standing) + (standing == 1 ? " combatant" : " combatants") + " standing");
  }
  survivors_ = standing;
  // The game can be over before the rankings are filled in; the stored outcome then stops a second
  // telling.
  if (!outcome_ && gm->isGameOver && !gm->playerRankings.empty()) TellRankings(*gm);
}

void MatchReporter::TellRankings(GameManager& gm) {
  Outcome outcome;
  outcome.draw = GameManager::isDraw();
  outcome.length = gm.elapsedTime;
  const std::vector<NetPlayerPtr> players = gm.GetPlayerList();
  // A ranked name with no matching player in the list stays in the rankings with 0 kills and 0
  // deaths.
  for (const std::string& name : gm.playerRankings) {
    Standing standing{name};
    for (const NetPlayerPtr& player : players) {
      if (player->name() != name) continue;
      standing.kills = P::ReadKills(player->customProperties()).value_or(0);
      standing.deaths = P::ReadDeaths(player->customProperties()).value_or(0);
      break;
    }
    outcome.rankings.push_back(standing);
  }
  Tell(outcome.draw ? "Rankings (a draw):" : "Rankings:");
  for (size_t i = 0; i < outcome.rankings.size(); ++i) {
    const Standing& s = outcome.rankings[i];
    Tell(std::to_string(i + 1) + ". " + s.name + ": " + std::to_string(s.kills) + " kills, " +
            std::to_string(s.deaths) + " deaths");
  }
  char length[64];
  std::snprintf(length, sizeof length, "Match over after %.1f s", outcome.length);
  Tell(length);
  outcome_ = std::move(outcome);
}

}  // namespace Orvane
