#include "net/server/ServerCore.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include "net/crypto/SealedCall.h"
#include "net/wire/Fields.h"
#include "net/wire/MessageCodec.h"
#include "net/wire/Text.h"

namespace Net {

namespace {

using Text::Quoted;

// Every expected key must be present with an equal value. Other keys of the room do not matter,
// and an empty expectation matches any room.
bool PropsMatch(const Hashtable& props, const Hashtable& expected) {
  for (const auto& [key, value] : expected) {
    auto it = props.find(key);
    if (it == props.end() || !(it->second == value)) return false;
  }
  return true;
}


// What one more player with the longest nickname and no properties adds to a JoinedRoom: actor,
// nickname, empty table.
constexpr size_t kNewcomerBytes = 4 + 2 + Limits::kMaxNameBytes + 2;
// A SealedRpcEvent without its payload: id, sender, view id, server time, payload length.
constexpr size_t kSealedEventHeaderBytes = 1 + 4 + 4 + 8 + 2;
// Matching rooms a random join tries to fit the joiner into.
constexpr int kRandomJoinTries = 8;

// The most the list budget holds; a byte at least, so a burst of 0 sends one list at a time, not none.
double RoomListBurst(const ServerConfig& config) {
  return std::max(1.0, static_cast<double>(config.roomListBurstBytes));
}

// The first number of the address sits in the top byte: 0x7F000001 reads 127.0.0.1. Zero means
// unknown, and OnConnected neither counts nor limits it.
std::string AddressText(uint32_t address) {
  if (address == 0) return "an unknown address";
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xff) + "." +
         std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

}  // namespace

ServerCore::ServerCore(Transport& transport, const Base::Clock& clock, ServerConfig config, Base::Log& log)
    : transport_(transport),
      clock_(clock),
      config_(config),
      log_(log),
      origin_(clock.Now()),
      roomListBudget_(RoomListBurst(config_)),
      roomListBudgetAt_(0) {}

ServerCore::~ServerCore() = default;

void ServerCore::Service() {
  TransportEvent event;
  while (transport_.Poll(event)) {
    switch (event.kind) {
      case TransportEvent::Kind::Connected: OnConnected(event.peer, event.address); break;
      case TransportEvent::Kind::Received: OnPacket(event.peer, event.channel, event.data); break;
      case TransportEvent::Kind::Disconnected: OnDisconnected(event.peer, event.cause); break;
    }
  }
  const double now = ServerTime();
  if (now >= nextExpiryCheck_) {
    ExpireConnections();
    nextExpiryCheck_ = now + 1.0;
  }
  // Last, so the lists show the rooms as the pass leaves them.
  if (now >= nextRoomListPush_ && !lobbiesOwingLists_.empty()) {
    StartRoomListPushes();
    nextRoomListPush_ = now + config_.roomListInterval;
  }
  SendRoomLists();
}

void ServerCore::Shutdown() {
  // Drop ends by erasing the connection from connections_, which would break a loop over the map
  // itself; the ids are copied first and looked up again one by one.
  std::vector<ConnectionId> ids;
  for (const auto& [id, c] : connections_) ids.push_back(id);
  for (ConnectionId id : ids) Drop(*connections_.at(id), DisconnectCause::ServerShutdown, "server shutdown");
}

ServerStats ServerCore::Stats() const {
  ServerStats s = stats_;
  s.connections = connections_.size();
  s.rooms = rooms_.size();
  return s;
}

const Room* ServerCore::FindRoom(const std::string& version, const std::string& name) const {
  auto it = roomsByName_.find({version, name});
  return it == roomsByName_.end() ? nullptr : it->second;
}

// --- Transport events ---------------------------------------------------------------------------------

void ServerCore::OnConnected(ConnectionId id, uint32_t address) {
  // A refused connection is not entered in connections_, so packets or a disconnect event that
  // still arrive for it find no entry and are ignored.
  if (config_.maxConnections != 0 && connections_.size() >= config_.maxConnections) {
    RefuseConnection(id, address, DisconnectCause::ServerFull,
                     "the server has " + std::to_string(connections_.size()) + " connections, its most");
    return;
  }
  auto sharing = connectionsPerAddress_.find(address);
  // With a limit of 32, the connection that finds 31 others from its address is taken and the one
  // that finds 32 is refused. Looking up with find leaves no zero entry behind.
  if (config_.maxConnectionsPerAddress != 0 && address != 0 && sharing != connectionsPerAddress_.end() &&
      sharing->second >= config_.maxConnectionsPerAddress) {
    RefuseConnection(id, address, DisconnectCause::AddressLimit,
                     std::to_string(sharing->second) + " connections from the address, the most it takes");
    return;
  }
  // Given back in Forget. Since address 0 is not counted here, Forget finds nothing to lower for
  // it.
  if (address != 0) ++connectionsPerAddress_[address];
  connections_[id] = std::make_unique<ClientConnection>(id, address, ServerTime(), config_);
  log_.Debug("connection #" + std::to_string(id) + " opened from " + AddressText(address));
}

void ServerCore::RefuseConnection(ConnectionId id, uint32_t address, DisconnectCause cause, const std::string& why) {
  ++stats_.refusedConnections;
  const double now = ServerTime();
  // At most one warning a second, so that a rush of connections does not fill the log. The
  // refusals in between are counted, and the next warning reports their number and starts the
  // count again.
  if (now - lastConnectionRefusalLog_ >= 1.0) {
    lastConnectionRefusalLog_ = now;
    const uint64_t unlogged = std::exchange(unloggedConnectionRefusals_, 0);
    log_.Warning("refused connection #" + std::to_string(id) + " from " + AddressText(address) + ": " + why +
                 (unlogged ? " (" + std::to_string(unlogged) + " more refused connections not logged)" : ""));
  } else {
    ++unloggedConnectionRefusals_;
  }
  SendTo(id, Msg::Disconnecting{cause, why});
  transport_.Disconnect(id);
}

void ServerCore::OnDisconnected(ConnectionId id, DisconnectCause cause) {
  auto it = connections_.find(id);
  // A connection that the server dropped itself has already been forgotten, so an event that
  // follows for it stops here and nothing is undone twice.
  if (it == connections_.end()) return;
  if (cause == DisconnectCause::SlowConsumer) {
    // The transport freed what was queued; once per connection, since it is closed with it.
    ++stats_.dropped;
    log_.Warning("dropping " + it->second->Label() + ": slow consumer (more than " +
                 std::to_string(config_.maxQueuedBytes) + " bytes queued to it)");
  }
  Forget(id, DisconnectCauseName(cause));
}

void ServerCore::OnPacket(ConnectionId id, Channel channel, std::span<const uint8_t> bytes) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  ClientConnection& c = *it->second;
  ++stats_.packetsIn;
  stats_.bytesIn += bytes.size();
  const double now = ServerTime();
  // An empty packet has no first byte to read; 0 stands in, so that the checks and refusals below
  // have an op to work with.
  const uint8_t op = bytes.empty() ? 0 : bytes[0];
  // A leave from a room always goes through: dropped, the client would think it left while the server kept it
  // in the room. It spends no budget, and only one per membership can pass this way.
  const bool leaving = op == Msg::LeaveRoom::kId && c.room != nullptr;
  // Refusals travel reliably, and state packets are many: nothing that came on the unreliable channel, and
  // no state packet on either, is ever answered.
  const bool mayReply = channel == Channel::Reliable && op != Msg::State::kId;
  // The budget is charged before decoding, so requests beyond the rate cost no parsing. A leave
  // skips Admit altogether, because the condition stops at its first half.
  if (!leaving && !c.Admit(now)) {
    Refuse(c, op, ErrorCode::Throttled, "request rate exceeded", mayReply);
    return;
  }
  auto decoded = MessageCodec::DecodeClient(bytes);
  if (!decoded) {
    Refuse(c, op, ErrorCode::Malformed, "malformed request: " + decoded.Error().ToString(), mayReply);
    return;
  }
  const Msg::ClientMessage& message = decoded.Value();
  const bool isState = std::holds_alternative<Msg::State>(message);
  // State belongs on the unreliable channel and everything else on the reliable one. A state
  // packet sent reliably compares true with false, a call sent unreliably false with true, and
  // both are refused.
  if (isState != (channel == Channel::Unreliable)) {
    Refuse(c, op, ErrorCode::Malformed, std::string(Msg::MessageName(op)) + " on the wrong channel", mayReply);
    return;
  }
  if (!c.handshaken && !std::holds_alternative<Msg::Hello>(message)) {
    Refuse(c, op, ErrorCode::NotHandshaken, std::string(Msg::MessageName(op)) + " before hello", mayReply);
    return;
  }
  std::visit(
      [&](const auto& m) {
        // State is relayed from the packet's own bytes, so it needs them beside the decoded
        // message. For the other types the overload of Handle is chosen at compile time.
        if constexpr (std::is_same_v<std::decay_t<decltype(m)>, Msg::State>) {
          RelayState(c, m, bytes);
        } else {
          Handle(c, m);
        }
      },
      message);
}

// --- Refusals and drops -------------------------------------------------------------------------------

bool ServerCore::Refuse(ClientConnection& c, uint8_t op, ErrorCode code, const std::string& why, bool reply) {
  // Counts and logs the refusal, charges a strike, and replies only if the connection survives it.
  // When the result is false, Drop has destroyed `c`, so a caller must not touch it afterwards;
  // the handlers return straight after refusing.
  ++stats_.refused;
  const double now = ServerTime();
  if (c.ShouldLogRefusal(now)) {
    const uint64_t suppressed = c.TakeSuppressedRefusals();
    log_.Warning("refused " + std::string(Msg::MessageName(op)) + " from " + c.Label() + ": " + why +
              (suppressed ? " (" + std::to_string(suppressed) + " more refusals not logged)" : ""));
  }
  if (!c.Strike(now)) {
    Drop(c, DisconnectCause::Flooding, "too many refused requests");
    return false;
  }
  if (reply) SendTo(c.id, Msg::Refused{op, code, why});
  return true;
}

// Only flooding and protocol errors are added to the dropped count here. Slow consumers are
// counted in OnDisconnected, while kicks, idling and shutdown are not counted as dropped.
void ServerCore::Drop(ClientConnection& c, DisconnectCause cause, const std::string& why) {
  const ConnectionId id = c.id;
  if (cause == DisconnectCause::Flooding || cause == DisconnectCause::ProtocolError) ++stats_.dropped;
  log_.Info("dropping " + c.Label() + ": " + why);
  // The reason has to be sent before the disconnect, and Forget comes last because it destroys
  // `c`. The id was copied at the top so that it outlives the connection.
  SendTo(id, Msg::Disconnecting{cause, why});
  transport_.Disconnect(id);
  Forget(id, DisconnectCauseName(cause));
}

void ServerCore::Forget(ConnectionId id, const std::string& reason) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  ClientConnection& c = *it->second;
  // Leaving the room comes first, so its members are told and a new master is found while the
  // connection still exists. Unlike the LeaveRoom handler, this does not put the connection back
  // among the lobby's members, and the entry is erased last because each step before it reads `c`.
  if (c.room) LeaveRoom(c, reason);
  if (c.inLobby) LeaveLobbyList(c);
  auto sharing = connectionsPerAddress_.find(c.address);
  // The entry goes with the address's last connection, so the map holds only addresses in use.
  if (sharing != connectionsPerAddress_.end() && --sharing->second == 0) connectionsPerAddress_.erase(sharing);
  log_.Info("connection " + c.Label() + " closed: " + reason);
  connections_.erase(it);
}

void ServerCore::ExpireConnections() {
  const double now = ServerTime();
  // Ids are collected first because Drop erases from the map being walked. No id can be in both
  // lists, as one needs a missing handshake and the other a finished one, so each lookup below
  // finds its connection.
  std::vector<ConnectionId> late;
  std::vector<ConnectionId> idle;
  for (const auto& [id, c] : connections_) {
    if (!c->handshaken && now - c->connectedAt > config_.handshakeTimeout) late.push_back(id);
    const bool unused = c->handshaken && !c->room && !c->inLobby;
    // The idle clock is started by the handshake and again by leaving a room, so a long match does
    // not count as idling. An idleTimeout of 0 turns the check off.
    if (unused && config_.idleTimeout > 0 && now - c->idleSince > config_.idleTimeout) idle.push_back(id);
  }
  for (ConnectionId id : late) Drop(*connections_.at(id), DisconnectCause::ProtocolError, "no hello in time");
  for (ConnectionId id : idle) {
    Drop(*connections_.at(id), DisconnectCause::Idle, "in no room and no lobby for too long");
  }
}

// --- Sending ------------------------------------------------------------------------------------------

void ServerCore::SendBytes(std::span<const ConnectionId> to, Channel channel, std::span<const uint8_t> bytes) {
  if (to.empty()) return;
  // Counted per receiver: one message of 50 bytes to three connections adds 3 packets and 150
  // bytes.
  stats_.packetsOut += to.size();
  stats_.bytesOut += bytes.size() * to.size();
  transport_.SendToMany(to, channel, bytes);
}

template <class M>
bool ServerCore::EncodeScratch(M&& message) {
  // Leaves the message in scratch_ without sending it. A handler can thus learn that an event does
  // not fit while it can still undo its change and refuse the request.
  scratch_.clear();
  return MessageCodec::Encode(Msg::ServerMessage(std::forward<M>(message)), scratch_).Ok();
}

template <class M>
void ServerCore::SendTo(ConnectionId to, M&& message, Channel channel) {
  // This overwrites scratch_, so a message left there by EncodeScratch must be sent before any
  // call to SendTo, including the one inside Refuse.
  scratch_.clear();
  auto encoded = MessageCodec::Encode(Msg::ServerMessage(std::forward<M>(message)), scratch_);
  if (!encoded) {
    log_.Error(std::string("cannot encode ") + std::decay_t<M>::kName + ": " + encoded.Error().ToString());
    return;
  }
  SendBytes(std::span(&to, 1), channel, scratch_);
}

template <class M>
void ServerCore::SendToRoom(const Room& room, int32_t exceptActor, M&& message, Channel channel) {
  // Both receivers_ and scratch_ are filled anew here. With nobody else in the room the encoding
  // is spared.
  room.Receivers(exceptActor, receivers_);
  if (receivers_.empty()) return;
  scratch_.clear();
  // Moved into the variant, not copied: relayed calls carry their arguments.
  auto encoded = MessageCodec::Encode(Msg::ServerMessage(std::forward<M>(message)), scratch_);
  if (!encoded) {
    log_.Error(std::string("cannot encode ") + std::decay_t<M>::kName + ": " + encoded.Error().ToString());
    return;
  }
  SendBytes(receivers_, channel, scratch_);
}

// --- Lobbies ------------------------------------------------------------------------------------------

void ServerCore::ListingChanged(Room& room, bool wasListed) {
  // The row is marked stale even for a hidden room, because it may be shown later. The lobby needs
  // a new list only if the room is visible or was until now; a room that has just been hidden
  // passes `wasListed` as true, so that it disappears from the list.
  room.ListingChanged();
  if (!room.visible && !wasListed) return;
  auto it = lobbies_.find(room.version);
  if (it == lobbies_.end()) return;  // nobody lists the version; a new lobby encodes afresh
  it->second.Changed();
  lobbiesOwingLists_.insert(room.version);
}

void ServerCore::OweRoomList(const ClientConnection& c) {
  // The first request for a version creates its lobby, and later ones find it. A new lobby starts
  // out stale, so its first push encodes the list.
  lobbies_.try_emplace(c.version, c.version).first->second.Ask(c.id);
  lobbiesOwingLists_.insert(c.version);
}

void ServerCore::LeaveLobbyList(const ClientConnection& c) {
  auto it = lobbies_.find(c.version);
  if (it == lobbies_.end()) return;
  it->second.Remove(c.id);
  if (!it->second.Empty()) return;
  lobbies_.erase(it);
  lobbiesOwingLists_.erase(c.version);
  lobbiesSending_.erase(c.version);
}

void ServerCore::StartRoomListPushes() {
  for (const std::string& version : lobbiesOwingLists_) {
    if (lobbies_.at(version).StartPush()) lobbiesSending_.insert(version);
  }
  lobbiesOwingLists_.clear();
}

void ServerCore::SendRoomLists() {
  if (lobbiesSending_.empty()) return;
  const double now = ServerTime();
  if (config_.roomListBytesPerSecond == 0) {
    roomListBudget_ = std::numeric_limits<double>::infinity();
  } else if (now > roomListBudgetAt_) {
    const double rate = static_cast<double>(config_.roomListBytesPerSecond);
    roomListBudget_ = std::min(RoomListBurst(config_), roomListBudget_ + (now - roomListBudgetAt_) * rate);
  }
  roomListBudgetAt_ = now;
  std::span<const uint8_t> list;
  auto it = lobbiesSending_.upper_bound(lastLobbySent_);
  while (roomListBudget_ > 0 && !lobbiesSending_.empty()) {
    if (it == lobbiesSending_.end()) it = lobbiesSending_.begin();
    Lobby& lobby = lobbies_.at(*it);
    const uint64_t encodings = lobby.Encodings();
    const bool sent = lobby.TakeReceivers(rooms_, roomListBudget_, receivers_, list);
    if (sent) {
      stats_.roomListsEncoded += lobby.Encodings() - encodings;
      stats_.roomListsSent += receivers_.size();
      stats_.roomListBytesSent += receivers_.size() * list.size();
      SendBytes(receivers_, Channel::Reliable, list);
    }
    lastLobbySent_ = *it;
    it = sent && lobby.Sending() ? std::next(it) : lobbiesSending_.erase(it);
  }
}

// --- Checks -------------------------------------------------------------------------------------------

bool ServerCore::CheckInRoom(ClientConnection& c, uint8_t op) {
  if (c.room) return true;
  Refuse(c, op, ErrorCode::NotInRoom, "not in a room");
  return false;
}

bool ServerCore::CheckMaster(ClientConnection& c, uint8_t op) {
  // Membership is checked first because the next line reads c.room.
  if (!CheckInRoom(c, op)) return false;
  if (c.room->master == c.actor) return true;
  Refuse(c, op, ErrorCode::NotMaster, "actor " + std::to_string(c.actor) + " is not the master of room " +
                                         Quoted(c.room->name));
  return false;
}

bool ServerCore::CheckView(ClientConnection& c, uint8_t op, int32_t viewId) {
  // Reads c.room, so CheckInRoom must have passed. Ids from 1 to kMaxSceneViewId are accepted
  // without a lookup, because scene views are not kept in objects; higher ones need an object that
  // exists now.
  if (viewId <= 0) {
    Refuse(c, op, ErrorCode::BadViewId, "view id " + std::to_string(viewId));
    return false;
  }
  if (viewId > kMaxSceneViewId && !c.room->objects.count(viewId)) {
    Refuse(c, op, ErrorCode::NoSuchObject, "no object " + std::to_string(viewId) + " in room " + Quoted(c.room->name));
    return false;
  }
  return true;
}

// --- Connection and lobby -----------------------------------------------------------------------------

void ServerCore::Handle(ClientConnection& c, const Msg::Hello& m) {
  if (c.handshaken) {
    Refuse(c, m.kId, ErrorCode::AlreadyHandshaken, "second hello");
    return;
  }
  // The key comes before everything else, so a connection counts as handshaken only once its
  // crypto is usable. Drop destroys `c`, hence the immediate return.
  if (!c.crypto.DeriveAsServer(m.publicKey)) {
    Drop(c, DisconnectCause::ProtocolError, "unusable public key");
    return;
  }
  c.handshaken = true;
  c.idleSince = ServerTime();
  // The version is half of the key for room names and the whole key for lobbies, so players of
  // different versions do not meet. It must not change while the connection lives, which the
  // refusal of a second hello ensures.
  c.version = m.gameVersion;
  c.nickname = m.nickname;
  log_.Info("connection " + c.Label() + " connected with game version " + Quoted(c.version));
  SendTo(c.id, Msg::Welcome{c.crypto.OwnPublicKey(), ServerTime()});
}

void ServerCore::Handle(ClientConnection& c, const Msg::JoinLobby&) {
  // The flag is also set while in a room, and entering a room does not clear it. It records that
  // the client wants the lobby; the connection is a member of the Lobby only outside rooms, and
  // the LeaveRoom handler uses the flag to bring it back.
  c.inLobby = true;
  SendTo(c.id, Msg::JoinedLobby{});
  // Answered by the next push, with everyone else's: asking often costs the server no more lists.
  if (!c.room) OweRoomList(c);
}

void ServerCore::Handle(ClientConnection& c, const Msg::TimeRequest& m) {
  SendTo(c.id, Msg::TimeResponse{m.clientTime, ServerTime()});
}

// --- Rooms --------------------------------------------------------------------------------------------

void ServerCore::Handle(ClientConnection& c, const Msg::JoinRandomRoom& m) {
  if (c.room) {
    Refuse(c, m.kId, ErrorCode::AlreadyInRoom, "already in room " + Quoted(c.room->name));
    return;
  }
  // Each try encodes the room's whole state: a joiner too large for the first few matching rooms is
  // not tried against every room.
  int tries = kRandomJoinTries;
  // The map is ordered by serial, so the oldest room that matches and has space for the joiner's
  // data is taken.
  for (const auto& [serial, room] : rooms_) {
    if (room->version != c.version || !room->open || !room->visible || room->Full()) continue;
    if (m.expectedMaxPlayers != 0 && room->maxPlayers != m.expectedMaxPlayers) continue;
    if (!PropsMatch(room->props, m.expected)) continue;
    // Success leaves the encoded JoinedRoom in joined_, which EnterRoom sends as it is. Nothing
    // may change the room or prepare another join in between.
    if (!PrepareJoin(*room, m.nickname, m.playerProps, false)) {
      if (--tries == 0) break;
      continue;
    }
    EnterRoom(c, *room, m.nickname, m.playerProps);
    return;
  }
  // An expected outcome of matchmaking, not a fault: no strike.
  SendTo(c.id, Msg::Refused{m.kId, ErrorCode::NoMatchingRoom, "no open room matches"});
}

void ServerCore::Handle(ClientConnection& c, const Msg::CreateRoom& m) {
  if (c.room) {
    Refuse(c, m.kId, ErrorCode::AlreadyInRoom, "already in room " + Quoted(c.room->name));
    return;
  }
  std::string name = m.name;
  if (name.empty()) {
    // A generated name may already have been chosen by a player, so the loop goes on until one is
    // free. With the counter at 7 and "room-7" taken, the room is named "room-8" and then gets
    // serial 9, because names and serials share the counter.
    do {
      name = "room-" + std::to_string(nextRoomSerial_++);
    } while (roomsByName_.count({c.version, name}));
  } else if (roomsByName_.count({c.version, name})) {
    SendTo(c.id, Msg::Refused{m.kId, ErrorCode::NameInUse, "a room named " + Quoted(name) + " exists"});
    return;
  }
  RoomOptions options;
  options.maxPlayers = m.maxPlayers;
  options.visible = m.visible;
  options.open = m.open;
  options.cleanupOnLeave = m.cleanupOnLeave;
  options.props = m.props;
  options.lobbyKeys = m.lobbyKeys;
  options.masterOnlyKeys = m.masterOnlyKeys;
  options.selfOnlyPlayerKeys = m.selfOnlyPlayerKeys;
  auto room = std::make_unique<Room>(nextRoomSerial_++, c.version, name, options);
  // The room is still local here. If its creator does not fit, it is destroyed on return and
  // neither map has seen it.
  if (!PrepareJoin(*room, m.nickname, m.playerProps, true)) {
    Refuse(c, m.kId, ErrorCode::InvalidArgument,
           "room " + Quoted(name) + " with its creator's properties would not fit one message");
    return;
  }
  // Moving the unique_ptr does not move the Room, so this reference and the raw pointer in
  // roomsByName_ stay valid until CloseRoom.
  Room& ref = *room;
  roomsByName_[{c.version, name}] = room.get();
  rooms_.emplace(ref.serial, std::move(room));
  log_.Info("room " + Quoted(name) + " created by " + c.Label() + " (max " +
            (m.maxPlayers ? std::to_string(m.maxPlayers) : std::string("unlimited")) + ")");
  EnterRoom(c, ref, m.nickname, m.playerProps);
}

void ServerCore::Handle(ClientConnection& c, const Msg::JoinRoom& m) {
  if (c.room) {
    Refuse(c, m.kId, ErrorCode::AlreadyInRoom, "already in room " + Quoted(c.room->name));
    return;
  }
  auto it = roomsByName_.find({c.version, m.name});
  // A room that is missing, closed or full is an ordinary outcome, since it may have changed after
  // the client saw the list. These answers go through SendTo rather than Refuse and so cost no
  // strike.
  if (it == roomsByName_.end()) {
    SendTo(c.id, Msg::Refused{m.kId, ErrorCode::RoomNotFound, "no room named " + Quoted(m.name)});
  } else if (!it->second->open) {
    SendTo(c.id, Msg::Refused{m.kId, ErrorCode::RoomClosed, "room " + Quoted(m.name) + " is closed"});
  } else if (it->second->Full()) {
    SendTo(c.id, Msg::Refused{m.kId, ErrorCode::RoomFull, "room " + Quoted(m.name) + " is full"});
  } else if (!PrepareJoin(*it->second, m.nickname, m.playerProps, false)) {
    SendTo(c.id, Msg::Refused{m.kId, ErrorCode::RoomFull,
                              "room " + Quoted(m.name) + " is full: with this player it would not fit one message"});
  } else {
    EnterRoom(c, *it->second, m.nickname, m.playerProps);
  }
}

Msg::JoinedRoom ServerCore::JoinedMessage(const Room& room, int32_t actor, bool created) const {
  // PrepareJoin builds this before the joiner is a member. The master of an empty room is still 0
  // then, and the joiner takes that place, as AddMember will decide.
  return Msg::JoinedRoom{room.name,  actor,      room.master != 0 ? room.master : actor, room.maxPlayers, room.open,
                         room.visible, room.props, room.PlayerList(), room.level, created};
}

// Builds the message as it will read after the join, without touching the room. PlayerList lacks
// the joiner, so it is appended under NextActor, the number AddMember gives out next. Failure to
// encode means that the join must not happen.
bool ServerCore::PrepareJoin(const Room& room, const std::string& nickname, const Hashtable& props, bool created) {
  Msg::JoinedRoom joined = JoinedMessage(room, room.NextActor(), created);
  joined.players.push_back(PlayerInfo{room.NextActor(), nickname, props});
  joined_.clear();
  return MessageCodec::Encode(Msg::ServerMessage(std::move(joined)), joined_).Ok();
}

bool ServerCore::MayKeepChange(const Room& room, std::optional<size_t> before) const {
  // Called with the change already made and the size from before it. A change may stay if it does
  // not make the room larger, or if a newcomer with the longest nickname still fits. A room beyond
  // that margin can therefore still shrink: going from 900 to 880 bytes passes by the first test
  // alone.
  const std::optional<size_t> after = room.JoinedBytes();
  if (!after) return false;
  return (before && *after <= *before) || *after + kNewcomerBytes <= Limits::kMaxMessageBytes;
}

void ServerCore::EnterRoom(ClientConnection& c, Room& room, const std::string& nickname, const Hashtable& props) {
  // PrepareJoin must just have succeeded for the same room and player, because joined_ already
  // contains the actor number that AddMember assigns here.
  c.nickname = nickname;
  c.actor = room.AddMember(c.id, nickname, props);
  c.room = &room;
  log_.Info(c.Label() + " joined room " + Quoted(room.name) + " as actor " + std::to_string(c.actor));

  SendBytes(std::span(&c.id, 1), Channel::Reliable, joined_);
  // The replay follows the room itself and keeps the order in which things happened, so a call on
  // an object arrives after the object it is about. Only then do the others hear of the newcomer.
  for (const auto& entry : room.buffer) {
    if (const auto* viewId = std::get_if<int32_t>(&entry.what)) {
      // The lookup cannot miss: Instantiate adds the object together with its buffer entry, and
      // RemoveObject takes both away. The object is sent as it is now, with the current time.
      SendInstantiated({c.id}, room.objects.at(*viewId), ServerTime());
    } else {
      SendCall(c.id, std::get<Room::BufferedCall>(entry.what));
    }
  }
  SendToRoom(room, c.actor, Msg::PlayerJoined{room.FindMember(c.actor)->info});
  if (c.inLobby) LeaveLobbyList(c);
  ListingChanged(room);
}

void ServerCore::Handle(ClientConnection& c, const Msg::LeaveRoom& m) {
  if (!CheckInRoom(c, m.kId)) return;
  // By the next line LeaveRoom has cleared c.room and may have destroyed the room, so only the
  // connection is used from there on.
  LeaveRoom(c, "left");
  if (c.inLobby) OweRoomList(c);
}

void ServerCore::LeaveRoom(ClientConnection& c, const std::string& reason) {
  Room& room = *c.room;
  const int32_t actor = c.actor;
  // The connection is detached first, with room and actor kept in locals. Once RemoveMember has
  // run, the messages below reach only those who stay.
  c.room = nullptr;
  c.actor = 0;
  c.idleSince = ServerTime();
  log_.Info(c.Label() + " left room " + Quoted(room.name) + " (" + reason + ")");
  const bool masterSwitched = room.RemoveMember(actor);
  ListingChanged(room);
  // An empty room closes at once. CloseRoom destroys the object behind `room`, so nothing after it
  // may use the reference.
  if (room.Empty()) {
    CloseRoom(room);
    return;
  }
  if (room.cleanupOnLeave) {
    // ObjectsOwnedBy returns its own list of ids, so RemoveObject can erase from objects during
    // the loop. Room objects are not in the list and stay for the next master.
    for (int32_t viewId : room.ObjectsOwnedBy(actor)) {
      room.RemoveObject(viewId);
      SendToRoom(room, 0, Msg::Destroyed{viewId});
    }
  } else {
    room.OrphanObjectsOf(actor);
  }
  SendToRoom(room, 0, Msg::PlayerLeft{actor});
  // Sent after PlayerLeft, so clients learn that the old master is gone before they hear who
  // follows.
  if (masterSwitched) {
    log_.Info("room " + Quoted(room.name) + " master switched to actor " + std::to_string(room.master) + " (" +
              Quoted(room.FindMember(room.master)->info.nickname) + ")");
    SendToRoom(room, 0, Msg::MasterSwitched{room.master});
  }
}

void ServerCore::CloseRoom(Room& room) {
  log_.Info("room " + Quoted(room.name) + " closed");
  // The name entry goes first: its key is read from the room, which the next line destroys.
  roomsByName_.erase({room.version, room.name});
  rooms_.erase(room.serial);
}

void ServerCore::Handle(ClientConnection& c, const Msg::KickPlayer& m) {
  if (!CheckMaster(c, m.kId)) return;
  Room::Member* target = c.room->FindMember(m.actor);
  if (!target) {
    Refuse(c, m.kId, ErrorCode::NoSuchPlayer, "no actor " + std::to_string(m.actor) + " in the room");
    return;
  }
  if (m.actor == c.actor) {
    Refuse(c, m.kId, ErrorCode::InvalidArgument, "a master cannot kick itself");
    return;
  }
  log_.Info(c.Label() + " kicks actor " + std::to_string(m.actor) + " from room " + Quoted(c.room->name));
  // Drop runs the whole leave path, which removes the member that `target` points to, so the
  // pointer is dead afterwards. The lookup finds the connection because Forget takes a connection
  // out of its room before erasing it.
  Drop(*connections_.at(target->connection), DisconnectCause::Kicked, "kicked by the master");
}

void ServerCore::Handle(ClientConnection& c, const Msg::SetRoomProps& m) {
  if (!CheckInRoom(c, m.kId)) return;
  Room& room = *c.room;
  if (const std::string* key = room.ProtectedRoomKey(c.actor, m.props)) {
    Refuse(c, m.kId, ErrorCode::ProtectedKey,
           "key " + Quoted(*key) + " of room " + Quoted(room.name) + " is written by its master only");
    return;
  }
  // The change is tried in place: measure, copy, merge, measure again, and put the copy back if
  // the result is too large or the event cannot be encoded. Nobody has been told anything by then,
  // so undoing it needs no message.
  const auto bytes = room.JoinedBytes();
  Hashtable before = room.props;
  MergeProperties(room.props, m.props);
  // The event is encoded last, so scratch_ holds it for the send at the end; nothing between here
  // and there may send anything else.
  if (!MayKeepChange(room, bytes) || !EncodeScratch(Msg::RoomPropsChanged{c.actor, m.props})) {
    room.props = std::move(before);
    Refuse(c, m.kId, ErrorCode::InvalidArgument,
           "properties of room " + Quoted(room.name) + " would not fit one message");
    return;
  }
  // One listed key is enough to make the row stale. Without any, the lobby's list is left as it
  // is.
  for (const auto& [key, value] : m.props) {
    if (room.IsListedKey(key)) {
      ListingChanged(room);
      break;
    }
  }
  // The writer gets its own write back too: applying every write in the server's order is what makes
  // all peers end with the last writer's value.
  room.Receivers(0, receivers_);
  SendBytes(receivers_, Channel::Reliable, scratch_);
}

void ServerCore::Handle(ClientConnection& c, const Msg::SetPlayerProps& m) {
  if (!CheckInRoom(c, m.kId)) return;
  Room::Member* target = c.room->FindMember(m.actor);
  if (!target) {
    Refuse(c, m.kId, ErrorCode::NoSuchPlayer, "no actor " + std::to_string(m.actor) + " in the room");
    return;
  }
  if (const std::string* key = c.room->ProtectedPlayerKey(c.actor, m.actor, m.props)) {
    Refuse(c, m.kId, ErrorCode::ProtectedKey,
           "key " + Quoted(*key) + " of actor " + std::to_string(m.actor) + " is written by that participant only");
    return;
  }
  // Tried and undone in place as in SetRoomProps. No ListingChanged is needed, because the lobby
  // row carries the number of players but not their properties.
  const auto bytes = c.room->JoinedBytes();
  Hashtable before = target->info.props;
  MergeProperties(target->info.props, m.props);
  if (!MayKeepChange(*c.room, bytes) || !EncodeScratch(Msg::PlayerPropsChanged{c.actor, m.actor, m.props})) {
    target->info.props = std::move(before);
    Refuse(c, m.kId, ErrorCode::InvalidArgument,
           "properties of actor " + std::to_string(m.actor) + " would not fit one message");
    return;
  }
  c.room->Receivers(0, receivers_);
  SendBytes(receivers_, Channel::Reliable, scratch_);
}

void ServerCore::Handle(ClientConnection& c, const Msg::SetRoomFlags& m) {
  if (!CheckMaster(c, m.kId)) return;
  // Read before the flag is overwritten. A room going from visible to hidden would otherwise look
  // as if it had not been listed, and lobbies would go on showing it.
  const bool wasListed = c.room->visible;
  c.room->open = m.open;
  c.room->visible = m.visible;
  ListingChanged(*c.room, wasListed);
  SendToRoom(*c.room, c.actor, Msg::RoomFlagsChanged{m.open, m.visible});
}

void ServerCore::Handle(ClientConnection& c, const Msg::LoadLevel& m) {
  if (!CheckMaster(c, m.kId)) return;
  // The level name is part of the JoinedRoom that later joiners get, so a long one can make the
  // room too large. It is then put back before anyone is told.
  const auto bytes = c.room->JoinedBytes();
  std::string before = std::exchange(c.room->level, m.level);
  if (!MayKeepChange(*c.room, bytes)) {
    c.room->level = std::move(before);
    Refuse(c, m.kId, ErrorCode::InvalidArgument,
           "room " + Quoted(c.room->name) + " with level " + Quoted(m.level) + " would not fit one message");
    return;
  }
  log_.Info("room " + Quoted(c.room->name) + " loads level " + Quoted(m.level));
  SendToRoom(*c.room, c.actor, Msg::LevelLoaded{m.level});
}

// --- Calls, objects, state ----------------------------------------------------------------------------

void ServerCore::Handle(ClientConnection& c, const Msg::Rpc& m) {
  // The order matters: CheckView reads c.room, and stopping at the first failed check charges one
  // strike, not two, and leaves alone a connection that the first refusal may have dropped.
  if (!CheckInRoom(c, m.kId) || !CheckView(c, m.kId, m.viewId)) return;
  RelayCall(c, m.kId, m.target, m.viewId, m.method, m.args, false, 0);
}

void ServerCore::Handle(ClientConnection& c, const Msg::SealedRpc& m) {
  if (!CheckInRoom(c, m.kId) || !CheckView(c, m.kId, m.viewId)) return;
  // The method and its arguments travel sealed, the view id and target in the clear. The context
  // given to Open is built from those two.
  auto plain = c.crypto.Open(m.sealed, SealedCall::ContextToServer(m.viewId, m.target));
  if (!plain) {
    Refuse(c, m.kId, ErrorCode::DecryptFailed, "sealed call on view " + std::to_string(m.viewId) + " does not open");
    return;
  }
  auto call = SealedCall::Decode(*plain);
  if (!call) {
    Refuse(c, m.kId, ErrorCode::Malformed, "sealed call on view " + std::to_string(m.viewId) + " is malformed");
    return;
  }
  RelayCall(c, m.kId, m.target, m.viewId, std::move(call->method), std::move(call->args), true, m.sealed.size());
}

void ServerCore::RelayCall(ClientConnection& c, uint8_t op, RpcTarget target, int32_t viewId, std::string method,
                           ValueArray args, bool encrypted, size_t sealedBytes) {
  Room& room = *c.room;
  const bool buffered = target == RpcTarget::AllBuffered;
  // AllViaServer sends the call back to its caller as well, in the server's order: from actor 3,
  // `except` is 0 and nobody is left out. For the other targets `except` is 3.
  const int32_t except = target == RpcTarget::AllViaServer ? 0 : c.actor;
  Room::BufferedCall call{c.actor, viewId, std::move(method), std::move(args), encrypted, ServerTime()};
  // Sealed again for each receiver with a payload as large as the request's: it always fits.
  size_t bytes = kSealedEventHeaderBytes + sealedBytes;
  if (!encrypted) {
    // The event is larger than the request; one that no longer fits is refused rather than lost. A call
    // that is not kept moves its arguments into the event.
    const bool encoded =
        buffered ? EncodeScratch(Msg::RpcEvent{call.sender, call.viewId, call.serverTime, call.method, call.args})
                 : EncodeScratch(Msg::RpcEvent{call.sender, call.viewId, call.serverTime, std::move(call.method),
                                               std::move(call.args)});
    if (!encoded) {
      Refuse(c, op, ErrorCode::InvalidArgument,
             "call on view " + std::to_string(viewId) + " would not fit one message with its sender and time");
      return;
    }
    bytes = scratch_.size();
  }
  // Checked before anything is sent, so a call that cannot be kept for later joiners does not
  // reach the present members either.
  if (buffered && !room.BufferHasRoomFor(bytes)) {
    Refuse(c, op, ErrorCode::InvalidArgument, "the buffer of room " + Quoted(room.name) + " is full");
    return;
  }
  if (encrypted) {
    // Each connection has its own crypto state, so there are no common bytes to send to all;
    // SendCall seals the call for one receiver at a time.
    for (const auto& [actor, member] : room.members) {
      if (actor != except) SendCall(member.connection, call);
    }
  } else {
    room.Receivers(except, receivers_);
    SendBytes(receivers_, Channel::Reliable, scratch_);
  }
  // Moved only now, because the loop above still reads the call. A plain buffered call is whole
  // here too, since its event was encoded from copies.
  if (buffered) room.AddToBuffer(std::move(call), bytes);
}

// Serves both the live relay of sealed calls and the replay to joiners. It passes on the time
// stored with the call, so a joiner sees when the call was made and not when it was replayed.
void ServerCore::SendCall(ConnectionId to, const Room::BufferedCall& call) {
  if (!call.encrypted) {
    SendTo(to, Msg::RpcEvent{call.sender, call.viewId, call.serverTime, call.method, call.args});
    return;
  }
  const ClientConnection& receiver = *connections_.at(to);
  auto sealed = receiver.crypto.Seal(SealedCall::Encode(call.method, call.args),
                                     SealedCall::ContextToClient(call.sender, call.viewId));
  SendTo(to, Msg::SealedRpcEvent{call.sender, call.viewId, call.serverTime, std::move(sealed)});
}

void ServerCore::SendInstantiated(const std::vector<ConnectionId>& to, const NetObject& o, double serverTime) {
  scratch_.clear();
  Msg::Instantiated event{o.viewId, o.owner, o.creator, o.roomOwned, o.templateName, o.position, o.rotation, o.data,
                          serverTime};
  if (MessageCodec::Encode(Msg::ServerMessage(std::move(event)), scratch_)) SendBytes(to, Channel::Reliable, scratch_);
}

void ServerCore::Handle(ClientConnection& c, const Msg::Instantiate& m) {
  if (!CheckInRoom(c, m.kId)) return;
  Room& room = *c.room;
  // An actor may use only the ids of its own block. If a block had 1000 ids, actor 3 could use
  // 3001 to 3999; 3000 is left out by the remainder test. The first comparison keeps the whole
  // block within int32_t for very high actor numbers.
  const bool inOwnRange = c.actor < INT32_MAX / kViewIdsPerActor && m.viewId / kViewIdsPerActor == c.actor &&
                          m.viewId % kViewIdsPerActor != 0;
  if (!inOwnRange || room.objects.count(m.viewId)) {
    Refuse(c, m.kId, ErrorCode::BadViewId,
           "view id " + std::to_string(m.viewId) + " is taken or not allocated to actor " + std::to_string(c.actor));
    return;
  }
  if (m.roomOwned && room.master != c.actor) {
    Refuse(c, m.kId, ErrorCode::NotMaster, "only the master creates room objects");
    return;
  }
  // A room object gets owner 0 but keeps its creator. It therefore belongs to no member, and
  // ControllerOf gives it to whoever is master.
  NetObject object{m.viewId, m.templateName, m.roomOwned ? 0 : c.actor, c.actor, m.roomOwned, m.position,
                   m.rotation, m.data};
  // The event is larger than the request; an object others cannot be told of is refused, not kept.
  if (!EncodeScratch(Msg::Instantiated{object.viewId, object.owner, object.creator, object.roomOwned,
                                       object.templateName, object.position, object.rotation, object.data,
                                       ServerTime()})) {
    Refuse(c, m.kId, ErrorCode::InvalidArgument,
           "object " + std::to_string(m.viewId) + " would not fit one message with its owner and time");
    return;
  }
  if (!room.BufferHasRoomFor(scratch_.size())) {
    Refuse(c, m.kId, ErrorCode::InvalidArgument, "the buffer of room " + Quoted(room.name) + " is full");
    return;
  }
  // The buffer entry and the object must be added together, because EnterRoom looks up every
  // buffered id in objects. The size is taken from the event that is still in scratch_ and is sent
  // below.
  room.AddToBuffer(m.viewId, scratch_.size());
  room.objects.emplace(m.viewId, std::move(object));
  room.Receivers(c.actor, receivers_);
  SendBytes(receivers_, Channel::Reliable, scratch_);
}

void ServerCore::Handle(ClientConnection& c, const Msg::Destroy& m) {
  if (!CheckInRoom(c, m.kId)) return;
  Room& room = *c.room;
  // A scene view has no entry in objects, so it cannot be destroyed and is refused here.
  if (!room.objects.count(m.viewId)) {
    Refuse(c, m.kId, ErrorCode::NoSuchObject, "no object " + std::to_string(m.viewId));
    return;
  }
  // The owner decides while it is a member, and the master otherwise, so objects left behind by a
  // leaver can still be removed.
  if (room.ControllerOf(m.viewId) != c.actor) {
    Refuse(c, m.kId, ErrorCode::NotController,
           "actor " + std::to_string(c.actor) + " does not control object " + std::to_string(m.viewId));
    return;
  }
  room.RemoveObject(m.viewId);
  SendToRoom(room, c.actor, Msg::Destroyed{m.viewId});
}

void ServerCore::RelayState(ClientConnection& c, const Msg::State& m, std::span<const uint8_t> request) {
  // State packets get no reply: they are unreliable and many; a refusal is logged and counted.
  if (!c.room) {
    Refuse(c, m.kId, ErrorCode::NotInRoom, "state packet outside a room", false);
    return;
  }
  // ControllerOf would name the master for an id of zero or less, so those become 0 here. Actor
  // numbers start at 1, so 0 matches no sender and the refusal reports a missing object.
  const int32_t controller = m.viewId > 0 ? c.room->ControllerOf(m.viewId) : 0;
  if (controller != c.actor) {
    Refuse(c, m.kId, controller == 0 ? ErrorCode::NoSuchObject : ErrorCode::NotController,
           "state of view " + std::to_string(m.viewId) + " from a non-controller", false);
    return;
  }
  // StateEvent is State with the sender in front: a request that fills a message cannot be relayed.
  if (request.size() + sizeof(c.actor) > Limits::kMaxMessageBytes) {
    Refuse(c, m.kId, ErrorCode::InvalidArgument,
           "state of view " + std::to_string(m.viewId) + " would not fit one message with its sender", false);
    return;
  }
  c.room->Receivers(c.actor, receivers_);
  if (receivers_.empty()) return;
  // StateEvent is State with the sender in front, and the decoder accepted only the one canonical
  // encoding, so the checked request's bytes after its id are exactly what encoding the event would
  // write: copying them spares re-encoding the values of the busiest message.
  static_assert(sizeof(c.actor) == 4);
  scratch_.clear();
  scratch_.push_back(Msg::StateEvent::kId);
  const auto actor = static_cast<uint32_t>(c.actor);
  // Lowest byte first, as the wire has it: actor 258 (0x0102) is written as 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) scratch_.push_back(static_cast<uint8_t>(actor >> shift));
  // Skips the request's own id, since the event's id is already in place. The packet decoded, so
  // it has at least that first byte.
  scratch_.insert(scratch_.end(), request.begin() + 1, request.end());
  SendBytes(receivers_, Channel::Unreliable, scratch_);
}

}  // namespace Net
