#pragma once
// The one API the game uses to reach the room service. Single-threaded: call everything, Service()
// included, from one thread (the game's main thread); notifications arrive on it.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock/Clock.h"
#include "base/log/Log.h"
#include "net/client/ClockSync.h"
#include "net/client/RoomClientListener.h"
#include "net/client/RoomTypes.h"
#include "net/crypto/SessionCrypto.h"
#include "net/transport/Transport.h"
#include "net/wire/Messages.h"

namespace Net {

struct RoomClientSettings {
  double timeSyncInterval = 5.0;  ///< seconds between clock re-synchronisations while connected
  int sendRate = 30;              ///< packets per second the client aims to send
  int serializationRate = 10;     ///< state writes per second per object (SerializationDue())
};

class RoomClient {
 public:
  /// `transport` makes one connection per Connect(); `clock` is local time in seconds (outlives the client).
  RoomClient(TransportFactory transport, const Base::Clock& clock, Base::Log& log = Base::Log::Silent(),
             RoomClientSettings settings = {});
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  /// The receiver of notifications (may be null; not owned; must outlive its registration).
  void SetListener(RoomClientListener* listener) { listener_ = listener; }

  // --- Connection ---------------------------------------------------------------------------------------
  /// Starts connecting with `gameVersion`; clients of different versions never meet. False when not
  /// disconnected, or when the version or the local name holds what no name may (Text::IsCleanName). OnConnected
  /// (or OnDisconnected with ConnectFailed) follows from Service().
  bool Connect(const std::string& gameVersion);
  /// Leaves everything and closes the connection; OnLeftRoom (if in a room) and OnDisconnected follow at once.
  void Disconnect();
  /// Processes every packet that arrived, sends due clock exchanges. Call once per frame.
  void Service();
  ConnectionState GetConnectionState() const { return connection_; }
  /// While paused, Service() leaves incoming packets queued (clock exchanges still run). Pause in
  /// OnLoadLevel and resume once the new scene is up, so objects and calls that follow land in it.
  void SetMessageQueuePaused(bool paused) { paused_ = paused; }
  bool MessageQueuePaused() const { return paused_; }
  /// Handshake done.
  bool IsConnected() const { return connection_ == ConnectionState::Connected; }
  /// Connected and not in the middle of joining a room: operations can be issued.
  bool IsConnectedAndReady() const;
  const std::string& GameVersion() const { return gameVersion_; }

  /// The display name others see; sent with the next connection and the next room join or creation.
  void SetLocalName(std::string name) { nickname_ = std::move(name); }
  const std::string& LocalName() const { return nickname_; }

  // --- Lobby --------------------------------------------------------------------------------------------
  /// Joins the default lobby; OnJoinedLobby then OnRoomListUpdated follow. The client stays a lobby member
  /// (getting room lists whenever it is not in a room) until it disconnects.
  bool JoinLobby();
  bool InLobby() const { return inLobby_; }
  /// The last room list received (visible rooms of this game version).
  const std::vector<RoomInfo>& RoomList() const { return roomList_; }

  // --- Rooms --------------------------------------------------------------------------------------------
  /// Joins the oldest open, visible, non-full room whose properties hold every key of `expected` with an
  /// equal value and, unless `expectedMaxPlayers` is 0, whose maximum equals it. OnJoinedRoom or
  /// OnJoinRandomFailed follows.
  bool JoinRandomRoom(const Hashtable& expected = {}, uint8_t expectedMaxPlayers = 0);
  /// Creates and joins a room; an empty `name` lets the server pick one. A name in use makes it fail
  /// (OnCreateRoomFailed).
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  /// Joins by name; closed, full or missing rooms refuse (OnJoinRoomFailed).
  bool JoinRoom(const std::string& name);
  /// Leaves the current room; OnLeftRoom is raised at once (the server is told; nothing else waits).
  /// False unless in a room (a join in flight cannot be cancelled).
  bool LeaveRoom();
  /// Master only: closes the participant's connection. A refusal arrives as OnRequestRefused.
  bool KickPlayer(int32_t actor);

  RoomState GetRoomState() const { return roomState_; }
  bool InRoom() const { return roomState_ == RoomState::Joined; }
  const std::string& RoomName() const { return room_.name; }
  const Hashtable& RoomProperties() const { return room_.props; }
  int PlayerCount() const { return static_cast<int>(players_.size()); }
  uint8_t MaxPlayers() const { return room_.maxPlayers; }
  bool RoomOpen() const { return room_.open; }
  bool RoomVisible() const { return room_.visible; }
  /// Merges `changes` into the local copy, raises OnRoomPropertiesChanged at once, then sends them; every
  /// other member raises the same notification. Last writer wins per key; a null value removes a key.
  /// A write the server refuses (a protected key, the request budget...) is undone here: its keys go back
  /// to the server's values (OnRoomPropertiesChanged for those that differ), then OnRequestRefused.
  bool SetRoomProperties(const Hashtable& changes);
  /// Master only (refused by the server otherwise).
  bool SetRoomOpen(bool open);
  bool SetRoomVisible(bool visible);

  /// Participants in actor-number order.
  const std::vector<Player>& Players() const { return players_; }
  const Player* FindPlayer(int32_t actor) const;
  /// This client's participant, or null when not in a room.
  const Player* LocalPlayer() const { return FindPlayer(localActor_); }
  int32_t LocalActor() const { return localActor_; }
  /// Same as SetRoomProperties, for a participant of the room (any member may write any participant's keys
  /// but those the room's creator made its own, RoomOptions::selfOnlyPlayerKeys).
  /// False for an actor not in the room (synthetic participants are the game's own affair).
  bool SetPlayerProperties(int32_t actor, const Hashtable& changes);
  int32_t MasterActor() const { return room_.master; }
  bool IsMaster() const { return InRoom() && room_.master == localActor_; }

  // --- Clock --------------------------------------------------------------------------------------------
  /// The server's clock in seconds; 0 until the first time exchange after connecting, then the server's
  /// time within half a round trip. Re-synchronised every RoomClientSettings::timeSyncInterval and on join.
  double ServerTime() const;
  bool IsTimeSynced() const { return clockSync_.Synced(); }
  /// Round trip of the best recent time exchange, seconds.
  double RoundTripTime() const { return clockSync_.RoundTrip(); }

  // --- Scene --------------------------------------------------------------------------------------------
  /// Whether OnLoadLevel is raised when the master sets the room's level (on by default).
  void SetAutomaticallySyncScene(bool on) { syncScene_ = on; }
  bool AutomaticallySyncScene() const { return syncScene_; }
  /// Master only: sets the room's level; every member (late joiners too) gets OnLoadLevel. The master
  /// itself gets it at once.
  bool LoadLevel(const std::string& level);
  const std::string& Level() const { return room_.level; }

  // --- Networked objects --------------------------------------------------------------------------------
  /// Creates a networked object; returns its view id, or 0 when not in a room (or a room object is asked
  /// for by a non-master). OnObjectInstantiated is raised at once here and on every other member.
  int32_t Instantiate(const std::string& templateName, Base::Vec3 position, Base::Quat rotation, ValueArray data = {},
                      bool roomOwned = false);
  /// Controller only: destroys the object everywhere; OnObjectDestroyed is raised at once.
  bool Destroy(int32_t viewId);
  const NetObject* FindObject(int32_t viewId) const;
  const std::map<int32_t, NetObject>& Objects() const { return objects_; }
  /// The participant that controls `viewId`: its owner if the owner is in the room, else the master.
  /// Scene view ids (<= kMaxSceneViewId) are controlled by the master.
  int32_t ControllerOf(int32_t viewId) const;
  /// True when this client controls `viewId`.
  bool IsMine(int32_t viewId) const { return InRoom() && ControllerOf(viewId) == localActor_; }

  /// Sends a remote call by method name to the members `target` names. For All and AllBuffered the
  /// listener's OnRpc runs inside this call. `encrypt` seals method and arguments between peer and server.
  bool Rpc(int32_t viewId, const std::string& method, RpcTarget target, const ValueArray& args = {},
           bool encrypt = false);
  /// Sends one state packet of `viewId` (controller only) stamped with ServerTime(); unreliable. Receivers
  /// apply each sender's packets of a view in stamp order and drop any older than one already applied.
  bool SendState(int32_t viewId, const ValueArray& data);

  /// Packets per second the game aims to send; default 30.
  void SetSendRate(int perSecond);
  int SendRate() const { return settings_.sendRate; }
  /// State writes per second per object; the game sets 24.
  void SetSerializationRate(int perSecond);
  int SerializationRate() const { return settings_.serializationRate; }
  /// True once per 1/SerializationRate() seconds of the local clock: the moment to write state packets.
  bool SerializationDue();

 private:
  struct RoomData {
    std::string name;
    Hashtable props;
    uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    int32_t master = 0;
    std::string level;
  };

  template <class M>
  bool Send(const M& message, Channel channel = Channel::Reliable);
  bool SendEncoded(std::span<const uint8_t> bytes, Channel channel);
  void HandlePacket(Channel channel, std::span<const uint8_t> bytes);
  void Handle(const Msg::Welcome& m);
  void Handle(const Msg::Refused& m);
  void Handle(const Msg::JoinedLobby& m);
  void Handle(const Msg::RoomList& m);
  void Handle(const Msg::JoinedRoom& m);
  void Handle(const Msg::PlayerJoined& m);
  void Handle(const Msg::PlayerLeft& m);
  void Handle(const Msg::MasterSwitched& m);
  void Handle(const Msg::RoomPropsChanged& m);
  void Handle(const Msg::PlayerPropsChanged& m);
  void Handle(const Msg::RoomFlagsChanged& m);
  void Handle(const Msg::RpcEvent& m);
  void Handle(const Msg::SealedRpcEvent& m);
  void Handle(const Msg::Instantiated& m);
  void Handle(const Msg::Destroyed& m);
  void Handle(const Msg::StateEvent& m);
  void Handle(const Msg::TimeResponse& m);
  void Handle(const Msg::LevelLoaded& m);
  void Handle(const Msg::Disconnecting& m);

  bool BeginJoin();
  void ResetRoom();
  void CloseConnection(DisconnectCause cause);
  void RequestTime();
  Player* MutablePlayer(int32_t actor);
  void RemoveObject(int32_t viewId);
  static Hashtable ApplyChanges(Hashtable& target, const Hashtable& changes, bool ownEcho,
                                std::map<std::string, int>& pending);
  /// Notes an own write sent with `changes` (of the room's properties when `actor` is 0).
  void NoteOwnWrite(int32_t actor, const Hashtable& changes, std::map<std::string, int>& pending);
  /// The server answered the oldest own write with its echo.
  void SettleOwnWrite();
  /// The server refused the oldest own write: keys no other own write still covers go back to the server's values.
  void UndoRefusedWrite();

  TransportFactory makeTransport_;
  const Base::Clock& clock_;
  Base::Log& log_;
  RoomClientSettings settings_;
  RoomClientListener* listener_ = nullptr;
  std::unique_ptr<Transport> transport_;

  ConnectionState connection_ = ConnectionState::Disconnected;
  std::string gameVersion_;
  std::string nickname_;
  SessionCrypto crypto_;
  ClockSync clockSync_;
  double nextTimeSync_ = 0;
  double helloSentAt_ = 0;
  bool paused_ = false;
  std::optional<DisconnectCause> pendingCause_;

  bool inLobby_ = false;
  std::vector<RoomInfo> roomList_;

  RoomState roomState_ = RoomState::None;
  uint8_t joinOp_ = 0;  ///< id of the join operation in flight (which failure notification a refusal raises)
  RoomData room_;
  std::vector<Player> players_;
  int32_t localActor_ = 0;
  std::map<int32_t, NetObject> objects_;
  int32_t nextViewSerial_ = 1;
  std::map<std::string, int> pendingRoomKeys_;  ///< own writes in flight, per key
  std::map<int32_t, std::map<std::string, int>> pendingPlayerKeys_;
  /// Own property writes the server has not answered, in the order sent (it answers in that order).
  struct UnansweredWrite {
    int32_t actor;  ///< 0: the room's properties
    std::vector<std::string> keys;
  };
  std::deque<UnansweredWrite> unansweredWrites_;
  /// Properties as the server holds them (every relayed write applied), to undo refused own writes.
  Hashtable serverRoomProps_;
  std::map<int32_t, Hashtable> serverPlayerProps_;
  /// Stamp of the newest state packet applied, per (view id, sender).
  std::map<std::pair<int32_t, int32_t>, double> lastStateStamp_;
  bool syncScene_ = true;
  double nextSerialization_ = 0;
};

}  // namespace Net
