#pragma once
// The room service as a transport-agnostic state machine. Service() takes the transport's events (new
// connections, packets, disconnects), answers them through the same transport, and runs timed work.
// The server owns membership, the master role and ownership and checks every request against them;
// game data it only relays.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/clock/Clock.h"
#include "base/log/Log.h"
#include "net/server/ClientConnection.h"
#include "net/server/Lobby.h"
#include "net/server/Room.h"
#include "net/server/ServerConfig.h"
#include "net/server/ServerStats.h"
#include "net/transport/Transport.h"
#include "net/wire/Messages.h"

namespace Net {

class ServerCore {
 public:
  /// `transport` and `clock` must outlive the core. Server time is `clock` time since construction.
  ServerCore(Transport& transport, const Base::Clock& clock, ServerConfig config = {},
             Base::Log& log = Base::Log::Silent());
  ~ServerCore();
  ServerCore(const ServerCore&) = delete;
  ServerCore& operator=(const ServerCore&) = delete;

  /// Handles every pending transport event, then timed work (room-list pushes, handshake timeouts).
  void Service();
  /// Tells every client the server stops and closes every connection.
  void Shutdown();

  /// The synchronised clock: seconds since the core started.
  double ServerTime() const { return clock_.Now() - origin_; }
  ServerStats Stats() const;
  /// The room named `name` of game version `version`, or null.
  const Room* FindRoom(const std::string& version, const std::string& name) const;

 private:
  using RoomKey = std::pair<std::string, std::string>;  ///< (version, name)

  /// Takes the connection unless the server or its address has as many as the limits allow.
  void OnConnected(ConnectionId id, uint32_t address);
  void OnPacket(ConnectionId id, Channel channel, std::span<const uint8_t> bytes);
  void OnDisconnected(ConnectionId id, DisconnectCause cause);

  void Handle(ClientConnection& c, const Msg::Hello& m);
  void Handle(ClientConnection& c, const Msg::JoinLobby& m);
  void Handle(ClientConnection& c, const Msg::JoinRandomRoom& m);
  void Handle(ClientConnection& c, const Msg::CreateRoom& m);
  void Handle(ClientConnection& c, const Msg::JoinRoom& m);
  void Handle(ClientConnection& c, const Msg::LeaveRoom& m);
  void Handle(ClientConnection& c, const Msg::KickPlayer& m);
  void Handle(ClientConnection& c, const Msg::SetRoomProps& m);
  void Handle(ClientConnection& c, const Msg::SetPlayerProps& m);
  void Handle(ClientConnection& c, const Msg::SetRoomFlags& m);
  void Handle(ClientConnection& c, const Msg::Rpc& m);
  void Handle(ClientConnection& c, const Msg::SealedRpc& m);
  void Handle(ClientConnection& c, const Msg::Instantiate& m);
  void Handle(ClientConnection& c, const Msg::Destroy& m);
  /// Checks a state packet and relays it to the others as a StateEvent built from `request`'s bytes.
  void RelayState(ClientConnection& c, const Msg::State& m, std::span<const uint8_t> request);
  void Handle(ClientConnection& c, const Msg::TimeRequest& m);
  void Handle(ClientConnection& c, const Msg::LoadLevel& m);

  /// Refuses a request: logs it (rate-limited), counts a strike, replies unless `reply` is false.
  /// Returns false when the connection was dropped for too many refusals.
  bool Refuse(ClientConnection& c, uint8_t op, ErrorCode code, const std::string& why, bool reply = true);
  /// Closes a connection on the server's initiative, telling the client why.
  void Drop(ClientConnection& c, DisconnectCause cause, const std::string& why);
  /// Forgets a connection: leaves its room, removes the record.
  void Forget(ConnectionId id, const std::string& reason);
  /// Tells a new connection why it is not taken and closes it (logged at most once a second).
  void RefuseConnection(ConnectionId id, uint32_t address, DisconnectCause cause, const std::string& why);

  /// Whether a player can join `room` with `nickname` and `props`: the JoinedRoom it would get (left in
  /// joined_ for EnterRoom) fits one message.
  bool PrepareJoin(const Room& room, const std::string& nickname, const Hashtable& props, bool created);
  /// Adds `c` to `room` and sends it what PrepareJoin prepared, then the room's buffer.
  void EnterRoom(ClientConnection& c, Room& room, const std::string& nickname, const Hashtable& props);
  Msg::JoinedRoom JoinedMessage(const Room& room, int32_t actor, bool created) const;
  /// Whether a change of room state that took the JoinedRoom from `before` bytes to what it is now may
  /// stay: it must leave space for one more player with the longest nickname, unless it made the room no
  /// larger. So writes never make a room unjoinable, and a room filled by joins can still shrink.
  bool MayKeepChange(const Room& room, std::optional<size_t> before) const;
  void LeaveRoom(ClientConnection& c, const std::string& reason);
  void CloseRoom(Room& room);
  /// `sealedBytes`: the size of the sealed payload of an encrypted call.
  void RelayCall(ClientConnection& c, uint8_t op, RpcTarget target, int32_t viewId, std::string method,
                 ValueArray args, bool encrypted, size_t sealedBytes);
  void SendCall(ConnectionId to, const Room::BufferedCall& call);
  void SendInstantiated(const std::vector<ConnectionId>& to, const NetObject& object, double serverTime);
  bool CheckInRoom(ClientConnection& c, uint8_t op);
  bool CheckMaster(ClientConnection& c, uint8_t op);
  bool CheckView(ClientConnection& c, uint8_t op, int32_t viewId);

  /// Encodes `message` into scratch_; false when it does not fit the wire limits. A request whose event
  /// would not fit is refused before it changes anything.
  template <class M>
  bool EncodeScratch(M&& message);
  template <class M>
  void SendTo(ConnectionId to, M&& message, Channel channel = Channel::Reliable);
  template <class M>
  void SendToRoom(const Room& room, int32_t exceptActor, M&& message, Channel channel = Channel::Reliable);
  void SendBytes(std::span<const ConnectionId> to, Channel channel, std::span<const uint8_t> bytes);

  /// The room's row of its lobby's list changed (or the room went). `wasListed`: the room was visible
  /// before a change of its flags.
  void ListingChanged(Room& room, bool wasListed = false);
  /// `c` is owed its lobby's room list at the next push (a member from now on).
  void OweRoomList(const ClientConnection& c);
  /// `c` gets no more room lists (it joined a room or went away).
  void LeaveLobbyList(const ClientConnection& c);
  /// Queues, in every lobby that owes its list, the members it is owed to.
  void StartRoomListPushes();
  /// Sends the queued members their lobbies' lists as far as the budget for lists allows, lobby after lobby
  /// in turn; each pass's receivers of a lobby share one packet.
  void SendRoomLists();
  /// Drops connections without a Hello past the handshake timeout and idle ones past the idle timeout.
  void ExpireConnections();

  Transport& transport_;
  const Base::Clock& clock_;
  ServerConfig config_;
  Base::Log& log_;
  double origin_;
  std::unordered_map<ConnectionId, std::unique_ptr<ClientConnection>> connections_;
  std::map<uint64_t, std::unique_ptr<Room>> rooms_;  ///< by creation order
  std::map<RoomKey, Room*> roomsByName_;
  uint64_t nextRoomSerial_ = 1;
  std::map<std::string, Lobby> lobbies_;      ///< by game version, while they have members
  std::set<std::string> lobbiesOwingLists_;  ///< versions whose lobby may owe someone its list
  std::set<std::string> lobbiesSending_;     ///< versions whose lobby has members waiting for its list
  std::string lastLobbySent_;                ///< the version whose lobby was sent to last (taken in turn)
  double nextRoomListPush_ = 0;
  double roomListBudget_;                    ///< bytes of lists that may go out now
  double roomListBudgetAt_;
  double nextExpiryCheck_ = 0;
  std::unordered_map<uint32_t, size_t> connectionsPerAddress_;  ///< of the connections taken, known addresses
  double lastConnectionRefusalLog_ = -1e9;
  uint64_t unloggedConnectionRefusals_ = 0;
  ServerStats stats_;
  std::vector<ConnectionId> receivers_;  ///< scratch
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> joined_;  ///< the JoinedRoom PrepareJoin encoded
};

}  // namespace Net
