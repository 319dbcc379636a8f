#pragma once
// Records every RoomClient notification as a short line ("joinedRoom", "rpc 100001 Hit from 2", ...)
// plus the structured data tests look into.

#include <string>
#include <vector>

#include "net/client/RoomClientListener.h"

namespace NetTest {

struct ReceivedCall {
  int32_t viewId;
  std::string method;
  Net::ValueArray args;
  Net::RpcInfo info;
};

struct ReceivedState {
  int32_t viewId;
  Net::ValueArray data;
  Net::StateInfo info;
};

class RecordingListener : public Net::RoomClientListener {
 public:
  void OnConnected() override;
  void OnJoinedLobby() override;
  void OnRoomListUpdated(const std::vector<Net::RoomInfo>& rooms) override;
  void OnCreatedRoom() override;
  void OnJoinedRoom() override;
  void OnJoinRandomFailed(Net::ErrorCode code, const std::string& message) override;
  void OnCreateRoomFailed(Net::ErrorCode code, const std::string& message) override;
  void OnJoinRoomFailed(Net::ErrorCode code, const std::string& message) override;
  void OnPlayerJoined(const Net::Player& player) override;
  void OnPlayerLeft(const Net::Player& player) override;
  void OnRoomPropertiesChanged(const Net::Hashtable& changed) override;
  void OnPlayerPropertiesChanged(const Net::Player& player, const Net::Hashtable& changed) override;
  void OnMasterSwitched(const Net::Player& newMaster) override;
  void OnLeftRoom() override;
  void OnDisconnected(Net::DisconnectCause cause) override;
  void OnLoadLevel(const std::string& level) override;
  void OnObjectInstantiated(const Net::NetObject& object) override;
  void OnObjectDestroyed(const Net::NetObject& object) override;
  void OnRpc(int32_t viewId, const std::string& method, const Net::ValueArray& args,
             const Net::RpcInfo& info) override;
  void OnState(int32_t viewId, const Net::ValueArray& data, const Net::StateInfo& info) override;
  void OnRequestRefused(Net::ErrorCode code, const std::string& message) override;

  /// True if some recorded line equals `line`.
  bool Saw(const std::string& line) const;
  /// Lines recorded so far, then forgets them (calls and states are kept).
  std::vector<std::string> Take();
  /// Method names of received calls, in order.
  std::vector<std::string> CallNames() const;

  std::vector<std::string> lines;
  std::vector<ReceivedCall> calls;
  std::vector<ReceivedState> states;
  std::vector<Net::RoomInfo> lastRoomList;
  std::vector<Net::Hashtable> roomChanges;
  std::vector<Net::ErrorCode> refusals;  ///< every failure and refusal code, in order
};

}  // namespace NetTest
