#include "game/match/PlayerSorter.h"

#include "game/match/GameManager.h"

namespace Orvane {

int PlayerSorter::Compare(const NetPlayer& a, const NetPlayer& b) const {
  const int32_t da = a.GetInt("deaths");
  const int32_t db = b.GetInt("deaths");
  if (da == db) return 0;
  GameManager::SetIsDraw(false);
  return da > db ? 1 : -1;
}

}  // namespace Orvane
