#include "net/support/RecordingListener.h"

#include <algorithm>

namespace NetTest {

using namespace Net;

void RecordingListener::OnConnected() { lines.push_back("connected"); }
void RecordingListener::OnJoinedLobby() { lines.push_back("joinedLobby"); }
void RecordingListener::OnRoomListUpdated(const std::vector<RoomInfo>& rooms) {
  lastRoomList = rooms;
  lines.push_back("roomList " + std::to_string(rooms.size()));
}
void RecordingListener::OnCreatedRoom() { lines.push_back("createdRoom"); }
void RecordingListener::OnJoinedRoom() { lines.push_back("joinedRoom"); }
void RecordingListener::OnJoinRandomFailed(ErrorCode code, const std::string&) {
  refusals.push_back(code);
  lines.push_back(std::string("joinRandomFailed ") + ErrorCodeName(code));
}
void RecordingListener::OnCreateRoomFailed(ErrorCode code, const std::string&) {
  refusals.push_back(code);
  lines.push_back(std::string("createRoomFailed ") + ErrorCodeName(code));
}
void RecordingListener::OnJoinRoomFailed(ErrorCode code, const std::string&) {
  refusals.push_back(code);
  lines.push_back(std::string("joinRoomFailed ") + ErrorCodeName(code));
}
void RecordingListener::OnPlayerJoined(const Player& p) { lines.push_back("playerJoined " + std::to_string(p.actor)); }
void RecordingListener::OnPlayerLeft(const Player& p) { lines.push_back("playerLeft " + std::to_string(p.actor)); }
void RecordingListener::OnRoomPropertiesChanged(const Hashtable& changed) {
  roomChanges.push_back(changed);
  std::string keys;
  for (const auto& [key, value] : changed) keys += " " + key;
  lines.push_back("roomProps" + keys);
}
void RecordingListener::OnPlayerPropertiesChanged(const Player& p, const Hashtable& changed) {
  std::string keys;
  for (const auto& [key, value] : changed) keys += " " + key;
  lines.push_back("playerProps " + std::to_string(p.actor) + keys);
}
void RecordingListener::OnMasterSwitched(const Player& p) {
  lines.push_back("masterSwitched " + std::to_string(p.actor));
}
void RecordingListener::OnLeftRoom() { lines.push_back("leftRoom"); }
void RecordingListener::OnDisconnected(DisconnectCause cause) {
  lines.push_back(std::string("disconnected ") + DisconnectCauseName(cause));
}
void RecordingListener::OnLoadLevel(const std::string& level) { lines.push_back("loadLevel " + level); }
void RecordingListener::OnObjectInstantiated(const NetObject& o) {
  lines.push_back("instantiated " + std::to_string(o.viewId) + " " + o.templateName);
}
void RecordingListener::OnObjectDestroyed(const NetObject& o) {
  lines.push_back("destroyed " + std::to_string(o.viewId));
}
void RecordingListener::OnRpc(int32_t viewId, const std::string& method, const ValueArray& args, const RpcInfo& info) {
  calls.push_back(ReceivedCall{viewId, method, args, info});
  lines.push_back("rpc " + std::to_string(viewId) + " " + method + " from " + std::to_string(info.sender));
}
void RecordingListener::OnState(int32_t viewId, const ValueArray& data, const StateInfo& info) {
  states.push_back(ReceivedState{viewId, data, info});
}
void RecordingListener::OnRequestRefused(ErrorCode code, const std::string&) {
  refusals.push_back(code);
  lines.push_back(std::string("refused ") + ErrorCodeName(code));
}

bool RecordingListener::Saw(const std::string& line) const {
  // Compares whole lines: "rpc 7 Hit" doesn't match "rpc 7 Hit from 2".
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> RecordingListener::Take() {
  std::vector<std::string> taken;
  // The swap leaves `lines` empty without copying strings, so a later Saw finds just what came
  // after this call.
  taken.swap(lines);
  return taken;
}

std::vector<std::string> RecordingListener::CallNames() const {
  std::vector<std::string> names;
  for (const auto& call : calls) names.push_back(call.method);
  return names;
}

}  // namespace NetTest
