/*
 * Fills in missing preferences and leaves stored ones untouched, so both writers can run at every
 * start of their screens. The menu's writer also sets the session's chosen character when it has
 * to write the index.
 */
#include "game/session/StoredDefaults.h"

#include <string>

#include "engine/prefs/Prefs.h"
#include "game/session/DataCarrier.h"
#include "game/session/StoredKeys.h"

namespace Orvane::StoredDefaults {

namespace {
void IntWhenMissing(Engine::Prefs& prefs, const std::string& key, int32_t value) {
  if (!prefs.HasKey(key)) prefs.SetInt(key, value);
}
}  // namespace

void WriteMenuDefaults(Engine::Prefs& prefs, DataCarrier& session) {
  for (const char* key : {StoredKeys::kBattleNum, StoredKeys::kWinNum, StoredKeys::kLossNum, StoredKeys::kKillNum,
                          StoredKeys::kChestNum, StoredKeys::kCoins}) {
    IntWhenMissing(prefs, key, 0);
  }
  IntWhenMissing(prefs, StoredKeys::kSound, 1);
  IntWhenMissing(prefs, StoredKeys::kMusic, 1);
  if (!prefs.HasKey(StoredKeys::kSelectedPlayerName)) {
    prefs.SetString(StoredKeys::kSelectedPlayerName, StoredKeys::kDefaultPlayerTemplate);
  }
  // With an index already stored, chosenCharacter is left as it is.
  if (!prefs.HasKey(StoredKeys::kSelectedPlayerIndex)) {
    prefs.SetInt(StoredKeys::kSelectedPlayerIndex, 0);
    session.chosenCharacter = 0;
  }
}

void WriteShopDefaults(Engine::Prefs& prefs, size_t characterCount) {
  for (size_t i = 0; i < characterCount; ++i) {
    const int index = static_cast<int>(i);
    // Three characters on a fresh install get 1, 0, 0. Each key is tested separately, so a
    // character added later gets 0 without disturbing the others.
    IntWhenMissing(prefs, StoredKeys::PlayerBuy(index), i == 0 ? 1 : 0);
    IntWhenMissing(prefs, StoredKeys::PlayerSelected(index), i == 0 ? 1 : 0);
  }
}

}  // namespace Orvane::StoredDefaults
