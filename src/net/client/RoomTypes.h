#pragma once
// What the game sees of a room: its creation options, its participants and its networked objects.

#include <cstdint>
#include <string>
#include <vector>

#include "net/wire/Records.h"
#include "net/wire/Value.h"

namespace Net {

/// View ids below this belong to objects placed in a scene (the same on every peer, owned by the room);
/// instantiated objects get ids from kViewIdsPerActor * actor upwards.
inline constexpr int32_t kViewIdsPerActor = 100000;
inline constexpr int32_t kMaxSceneViewId = kViewIdsPerActor - 1;

/// Options of CreateRoom; the defaults make an open, visible room without a participant limit.
struct RoomOptions {
  uint8_t maxPlayers = 0;       ///< 0: no limit
  bool visible = true;          ///< listed in the lobby and found by random join
  bool open = true;             ///< can be joined
  bool cleanupOnLeave = false;  ///< destroy a leaving participant's objects (off: they stay, the master controls them)
  Hashtable props;              ///< initial room properties
  std::vector<std::string> lobbyKeys;  ///< room properties shown in the lobby's room list
  /// Who may write what, kept by the server for the room's life. Each entry names a key, or with a
  /// trailing '*' every key that starts with the rest ("NextWeaponSpawn*"). A write that breaks them is
  /// refused whole (ErrorCode::ProtectedKey): nothing changes and no one else hears of it. `props` and the
  /// joiners' own initial properties are not writes and always pass.
  std::vector<std::string> masterOnlyKeys;      ///< room keys only the master of the moment may write
  std::vector<std::string> selfOnlyPlayerKeys;  ///< participant keys only that participant may write
};

/// A participant of the current room.
struct Player {
  int32_t actor = 0;  ///< 1, 2, ... in joining order within the room
  std::string nickname;
  Hashtable props;
  bool isLocal = false;
};

/// A networked object of the current room.
struct NetObject {
  int32_t viewId = 0;
  std::string templateName;
  int32_t owner = 0;    ///< owning participant; 0 for a room object or one whose owner left
  int32_t creator = 0;  ///< participant that instantiated it
  bool roomOwned = false;
  Base::Vec3 position{};
  Base::Quat rotation{1, 0, 0, 0};  ///< identity (glm takes w first)
  ValueArray data;  ///< instantiation data
};

/// Context of a received remote call.
struct RpcInfo {
  int32_t sender = 0;
  double serverTime = 0;  ///< server clock when the server relayed it (the local clock for local execution)
  bool encrypted = false;
};

/// Context of a received state packet.
struct StateInfo {
  int32_t sender = 0;
  double timestamp = 0;  ///< the sender's reading of the synchronised clock when it wrote the packet
};

enum class ConnectionState { Disconnected, Connecting, Connected, Disconnecting };
enum class RoomState { None, Joining, Joined };

}  // namespace Net
