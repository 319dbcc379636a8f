#pragma once
// Every stored preference key the game uses. All are 32-bit ints except "name" and "SelectedPlayerName" (strings).
#include <string>

namespace Orvane::StoredKeys {

inline constexpr const char* kName = "name";                              // string; missing until a name is applied
inline constexpr const char* kCoins = "Coins";                            // int
inline constexpr const char* kSound = "Sound";                            // int, 1 on / 0 off
inline constexpr const char* kMusic = "Music";                            // int, 1 on / 0 off
inline constexpr const char* kSelectedPlayerName = "SelectedPlayerName";  // string, a combatant template name
inline constexpr const char* kSelectedPlayerIndex = "SelectedPlayerIndex";  // int, a character index
inline constexpr const char* kMap = "Map";                                // int, an index into the map list
inline constexpr const char* kBattleNum = "BattleNum";                    // int
inline constexpr const char* kWinNum = "WinNum";                          // int
inline constexpr const char* kLossNum = "LossNum";                        // int
inline constexpr const char* kKillNum = "KillNum";                        // int
inline constexpr const char* kChestNum = "ChestNum";                      // int

inline constexpr const char* kDefaultPlayerTemplate = "Player";

/// "Player" + index + "Buy": 1 when the character is owned.
inline std::string PlayerBuy(int index) { return "Player" + std::to_string(index) + "Buy"; }
/// "Player" + index + "Selected": 1 for the selected character.
inline std::string PlayerSelected(int index) { return "Player" + std::to_string(index) + "Selected"; }

}  // namespace Orvane::StoredKeys
