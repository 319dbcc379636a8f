#pragma once
// Notifications of RoomClient, delivered on the thread that calls RoomClient::Service() (and, for the
// changes a call makes locally, inside that call). Every handler has an empty default.

#include <string>
#include <vector>

#include "net/client/RoomTypes.h"
#include "net/wire/Protocol.h"

namespace Net {

class RoomClientListener {
 public:
  virtual ~RoomClientListener() = default;

  /// The handshake with the server is done (game version sent); the lobby can be joined.
  virtual void OnConnected() {}
  virtual void OnJoinedLobby() {}
  /// The full room list of the lobby, after joining it and whenever it changes.
  virtual void OnRoomListUpdated(const std::vector<RoomInfo>& rooms) { (void)rooms; }

  /// Raised before OnJoinedRoom on the creator of a room.
  virtual void OnCreatedRoom() {}
  /// The room is entered: its properties, participants, level and earlier objects and buffered calls
  /// follow (objects and calls are delivered right after this notification).
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRandomFailed(ErrorCode code, const std::string& message) { (void)code; (void)message; }
  virtual void OnCreateRoomFailed(ErrorCode code, const std::string& message) { (void)code; (void)message; }
  virtual void OnJoinRoomFailed(ErrorCode code, const std::string& message) { (void)code; (void)message; }
  virtual void OnPlayerJoined(const Player& player) { (void)player; }
  /// `player` is no longer in Players() when this is raised.
  virtual void OnPlayerLeft(const Player& player) { (void)player; }
  /// `changed` holds the keys of this change with their new values (null: removed).
  virtual void OnRoomPropertiesChanged(const Hashtable& changed) { (void)changed; }
  virtual void OnPlayerPropertiesChanged(const Player& player, const Hashtable& changed) {
    (void)player;
    (void)changed;
  }
  virtual void OnMasterSwitched(const Player& newMaster) { (void)newMaster; }
  /// The room is left (asked for, or the connection to it ended).
  virtual void OnLeftRoom() {}
  virtual void OnDisconnected(DisconnectCause cause) { (void)cause; }
  /// The room's level was set by the master (also raised on joining a room whose level is set).
  virtual void OnLoadLevel(const std::string& level) { (void)level; }

  virtual void OnObjectInstantiated(const NetObject& object) { (void)object; }
  /// Raised before the object is removed from Objects().
  virtual void OnObjectDestroyed(const NetObject& object) { (void)object; }
  virtual void OnRpc(int32_t viewId, const std::string& method, const ValueArray& args, const RpcInfo& info) {
    (void)viewId;
    (void)method;
    (void)args;
    (void)info;
  }
  virtual void OnState(int32_t viewId, const ValueArray& data, const StateInfo& info) {
    (void)viewId;
    (void)data;
    (void)info;
  }
  /// A request without a notification of its own was refused by the server (kick, property write, call...).
  virtual void OnRequestRefused(ErrorCode code, const std::string& message) { (void)code; (void)message; }
};

}  // namespace Net
