#pragma once
// Room-service notifications for components: every enabled component of the current scene that derives from
// this gets each one it overrides, for its own concern.
#include <string>
#include <vector>

#include "game/session/NetPlayer.h"
#include "net/client/RoomTypes.h"
#include "net/wire/Protocol.h"
#include "net/wire/Records.h"

namespace Orvane {

class RoomCallbacks {
 public:
  virtual ~RoomCallbacks() = default;

  virtual void OnConnectedToMaster() {}
  virtual void OnJoinedLobby() {}
  virtual void OnRoomListUpdate(const std::vector<Net::RoomInfo>& /*rooms*/) {}
  virtual void OnCreatedRoom() {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRandomFailed(Net::ErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void OnCreateRoomFailed(Net::ErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRoomFailed(Net::ErrorCode /*code*/, const std::string& /*message*/) {}
  virtual void OnPlayerEnteredRoom(const NetPlayer& /*player*/) {}
  virtual void OnPlayerLeftRoom(const NetPlayer& /*player*/) {}
  virtual void OnRoomPropertiesUpdate(const Net::Hashtable& /*changed*/) {}
  virtual void OnPlayerPropertiesUpdate(const NetPlayer& /*player*/, const Net::Hashtable& /*changed*/) {}
  virtual void OnMasterClientSwitched(const NetPlayer& /*newMaster*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnDisconnected(Net::DisconnectCause /*cause*/) {}
};

}  // namespace Orvane
