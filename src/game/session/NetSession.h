#pragma once
// One peer's link to the room service: owns the RoomClient, pumps it every frame, turns room objects into scene
// objects, hands remote calls and state packets to views, and passes notifications to the scene's components.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/clock/Clock.h"
#include "engine/core/Value.h"
#include "engine/math/Mathf.h"
#include "game/session/NetPlayer.h"
#include "game/session/PeerFaultLog.h"
#include "net/client/RoomClient.h"
#include "net/client/RoomClientListener.h"
#include "net/transport/Transport.h"

namespace Engine {
class Object;
}

namespace Orvane {

class GameApplication;
class NetworkView;
class RoomCallbacks;

struct NetSessionOptions {
  /// Opens the connection to the service; without one every connection attempt fails (logged).
  Net::TransportFactory transport;
  /// Local time for the client; a steady clock when null. Must outlive the session.
  const Base::Clock* clock = nullptr;
  /// Where the room client writes its own lines; nowhere when null. Must outlive the session.
  Base::Log* log = nullptr;
};

class NetSession final : public Net::RoomClientListener {
 public:
  NetSession(GameApplication& app, NetSessionOptions options);
  ~NetSession() override;
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  Net::RoomClient& client() { return *client_; }
  const Net::RoomClient& client() const { return *client_; }
  /// The synchronised clock (0 until synchronised).
  double ServerTime() const { return client_->ServerTime(); }

  /// Processes what arrived and writes due state packets; the application calls it before every frame.
  void Service();

  /// Creates a networked object from a template, owned by this peer or by the room. Null when not in a room,
  /// when a non-master asks for a room object, or when the template is unknown (logged).
  Engine::Object* Instantiate(const std::string& templateName, const Engine::Vec3& position,
                              const Engine::Quat& rotation, const std::vector<Engine::Value>& data = {},
                              bool roomOwned = false);
  /// Destroys a networked object everywhere; only its controller may.
  bool Destroy(Engine::Object& object);
  NetworkView* FindView(int32_t viewId) const;

  /// The local participant, a participant by actor number, and the real participants in the service's order.
  NetPlayerPtr LocalPlayer();
  NetPlayerPtr Player(int32_t actor);
  std::vector<NetPlayerPtr> RealPlayers();
  /// Raised for changes of a synthetic participant, which never leave this peer.
  void RaiseLocalPlayerPropertiesChanged(const NetPlayer& player, const Net::Hashtable& changed);

  /// Logs that something actor `sender` sent was dropped, at most once per sender per second of real time.
  void ReportPeerFault(int32_t sender, const std::string& what);

  bool RegisterView(NetworkView& view);
  void UnregisterView(NetworkView& view);

  // Notifications of the room client.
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

 private:
  template <class F>
  void Notify(F&& f);
  NetPlayerPtr Handle(const Net::Player& player);
  void WriteStates();
  void ResumeAfterSceneLoad();
  /// Destroys for everyone every networked object this peer controls.
  void DestroyControlledObjects();

  GameApplication& app_;
  std::unique_ptr<Base::Clock> ownClock_;
  std::unique_ptr<Net::RoomClient> client_;
  std::map<int32_t, NetworkView*> views_;
  std::string pendingLevel_;
  PeerFaultLog peerFaults_;
};

}  // namespace Orvane
