#pragma once
// Records carried inside messages.

#include <cstdint>
#include <string>

#include "net/wire/Value.h"

namespace Net {

/// One row of the lobby's room list.
struct RoomInfo {
  std::string name;
  Hashtable props;  ///< only the keys the creator listed for the lobby
  int32_t playerCount = 0;
  uint8_t maxPlayers = 0;  ///< 0: no limit
  bool open = true;
  bool visible = true;
  bool operator==(const RoomInfo&) const = default;
};

/// One participant as the server announces it.
struct PlayerInfo {
  int32_t actor = 0;
  std::string nickname;
  Hashtable props;
  bool operator==(const PlayerInfo&) const = default;
};

}  // namespace Net
