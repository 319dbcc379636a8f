/*
 * Ranks two players by the deaths in their custom properties and clears the shared draw flag on a
 * difference; setting it beforehand is up to the caller.
 */
#include "game/match/PlayerSorter.h"

#include "game/match/GameManager.h"
#include "game/session/MatchProtocol.h"

namespace Orvane {

int PlayerSorter::Compare(const NetPlayer& a, const NetPlayer& b) const {
  // Missing or unusable deaths count as none.
  const int32_t da = MatchProtocol::ReadDeaths(a.customProperties()).value_or(0);
  const int32_t db = MatchProtocol::ReadDeaths(b.customProperties()).value_or(0);
  if (da == db) return 0;
  GameManager::SetIsDraw(false);
  return da > db ? 1 : -1;
}

}  // namespace Orvane
