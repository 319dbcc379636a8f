#pragma once
// The stored preferences' defaults, each written only where its key is missing, so a fresh install starts with
// sound and music on, no coins or statistics, the first character owned and selected.
#include <cstddef>

namespace Engine {
class Prefs;
}

namespace Orvane {

class DataCarrier;

namespace StoredDefaults {

/// The main menu's, at its start: the statistics and "Coins" 0, "Sound" and "Music" 1, "SelectedPlayerName"
/// "Player" and "SelectedPlayerIndex" 0; when that index was missing the session's chosen character is 0 too.
void WriteMenuDefaults(Engine::Prefs& prefs, DataCarrier& session);
/// The shop's, at its start: for every character, owned and selected 1 for the first and 0 for the others.
void WriteShopDefaults(Engine::Prefs& prefs, size_t characterCount);

}  // namespace StoredDefaults
}  // namespace Orvane
