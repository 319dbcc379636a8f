#include "net/client/RoomClient.h"

#include <algorithm>

#include "net/crypto/SealedCall.h"
#include "net/wire/MessageCodec.h"
#include "net/wire/Text.h"

namespace Net {

RoomClient::RoomClient(TransportFactory transport, const Base::Clock& clock, Base::Log& log,
                       RoomClientSettings settings)
    : makeTransport_(std::move(transport)), clock_(clock), log_(log), settings_(settings) {}

// Tells the server, but unlike Disconnect makes no listener calls.
RoomClient::~RoomClient() {
  if (transport_) transport_->Disconnect(kServerPeer);
}

// --- Connection ---------------------------------------------------------------------------------------

bool RoomClient::Connect(const std::string& gameVersion) {
  // Connecting is only begun here. Service sends Hello once the transport reports the link, and
  // the state stays Connecting until the server's Welcome arrives. Both names are checked before
  // anything changes, so a rejected call leaves the client disconnected and free to try again.
  if (connection_ != ConnectionState::Disconnected) return false;
  if (!Text::IsCleanName(gameVersion) || !Text::IsCleanName(nickname_)) {
    log_.Error("cannot connect: the game version and the name may not hold control characters or bytes that "
               "are not UTF-8");
    return false;
  }
  gameVersion_ = gameVersion;
  // A cause left from an earlier connection would otherwise be reported as the reason this one
  // ends.
  pendingCause_.reset();
  connection_ = ConnectionState::Connecting;
  transport_ = makeTransport_();
  return true;
}

void RoomClient::Disconnect() {
  if (connection_ == ConnectionState::Disconnected) return;
  connection_ = ConnectionState::Disconnecting;
  transport_->Disconnect(kServerPeer);
  CloseConnection(DisconnectCause::ClientRequest);
}

void RoomClient::CloseConnection(DisconnectCause cause) {
  // Read before ResetRoom, which clears the room state; OnLeftRoom depends on it. The listener is
  // called last, when the room, the lobby and the transport are already gone, and hears OnLeftRoom
  // before OnDisconnected.
  const bool wasInRoom = InRoom();
  ResetRoom();
  inLobby_ = false;
  roomList_.clear();
  connection_ = ConnectionState::Disconnected;
  clockSync_.Reset();
  transport_.reset();
  log_.Info(std::string("disconnected: ") + DisconnectCauseName(cause));
  if (wasInRoom && listener_) listener_->OnLeftRoom();
  if (listener_) listener_->OnDisconnected(cause);
}

bool RoomClient::IsConnectedAndReady() const { return IsConnected() && roomState_ != RoomState::Joining; }

void RoomClient::Service() {
  TransportEvent event;
  // The transport and the pause flag are tested again for each event, because handling one can
  // close the connection and destroy the transport.
  while (transport_ && !paused_ && transport_->Poll(event)) {
    switch (event.kind) {
      case TransportEvent::Kind::Connected:
        // Kept as the sending time of the first clock sample, which is taken when Welcome arrives.
        helloSentAt_ = clock_.Now();
        Send(Msg::Hello{gameVersion_, nickname_, crypto_.OwnPublicKey()});
        break;
      case TransportEvent::Kind::Received: HandlePacket(event.channel, event.data); break;
      case TransportEvent::Kind::Disconnected: {
        // The server's own word first: a connection it turns away (full) is closed before the handshake.
        DisconnectCause cause = event.cause;
        // The cause is chosen in order: what the server announced, then what the transport
        // reports. If neither gives one, a link lost before Welcome counts as ConnectFailed and a
        // later loss as ServerShutdown.
        if (pendingCause_) {
          cause = *pendingCause_;
        } else if (connection_ == ConnectionState::Connecting && cause == DisconnectCause::None) {
          cause = DisconnectCause::ConnectFailed;
        } else if (cause == DisconnectCause::None) {
          cause = DisconnectCause::ServerShutdown;
        }
        CloseConnection(cause);
        break;
      }
    }
  }
  if (IsConnected() && clock_.Now() >= nextTimeSync_) RequestTime();
}

void RoomClient::RequestTime() {
  // The next request is scheduled before sending, so a failed send waits a whole interval instead
  // of being repeated at each Service call.
  nextTimeSync_ = clock_.Now() + settings_.timeSyncInterval;
  Send(Msg::TimeRequest{clock_.Now()});
}

double RoomClient::ServerTime() const { return clockSync_.ServerTime(clock_.Now()); }

// Encodes and sends one message. False means that it could not be encoded, which is logged, or
// that there is no transport; true means only that the transport was given the bytes, not that the
// server got or accepted them.
template <class M>
bool RoomClient::Send(const M& message, Channel channel) {
  auto bytes = MessageCodec::EncodeToBytes(Msg::ClientMessage(message));
  if (!bytes) {
    log_.Warning(std::string("not sent: ") + M::kName + ": " + bytes.Error().ToString());
    return false;
  }
  return SendEncoded(bytes.Value(), channel);
}

bool RoomClient::SendEncoded(std::span<const uint8_t> bytes, Channel channel) {
  if (!transport_) return false;
  transport_->Send(kServerPeer, channel, bytes);
  return true;
}

void RoomClient::HandlePacket(Channel, std::span<const uint8_t> bytes) {
  auto decoded = MessageCodec::DecodeServer(bytes);
  if (!decoded) {
    log_.Warning("ignored a malformed server message: " + decoded.Error().ToString());
    return;
  }
  // Overload resolution picks the handler, so a message type added to the server's variant needs a
  // Handle overload that accepts it.
  std::visit([this](const auto& m) { Handle(m); }, decoded.Value());
}

void RoomClient::Handle(const Msg::Welcome& m) {
  // A second Welcome would derive the keys again and repeat OnConnected, so it is dropped.
  if (connection_ != ConnectionState::Connecting) return;
  if (!crypto_.DeriveAsClient(m.publicKey)) {
    log_.Error("server sent an unusable public key");
    // The order matters: CloseConnection destroys the transport, so the server must be told first.
    transport_->Disconnect(kServerPeer);
    CloseConnection(DisconnectCause::ProtocolError);
    return;
  }
  connection_ = ConnectionState::Connected;
  // Hello and Welcome are a time exchange of their own; the request that follows refines it.
  clockSync_.AddSample(helloSentAt_, m.serverTime, clock_.Now());
  RequestTime();
  log_.Info("connected with game version " + Text::Quoted(gameVersion_));
  if (listener_) listener_->OnConnected();
}

void RoomClient::Handle(const Msg::Disconnecting& m) {
  pendingCause_ = m.cause;
  log_.Info(std::string("server closes the connection: ") + DisconnectCauseName(m.cause) + ": " +
            Text::Escaped(m.text));
}

// The response carries the request's sending time, so no table of open requests is needed.
void RoomClient::Handle(const Msg::TimeResponse& m) { clockSync_.AddSample(m.clientTime, m.serverTime, clock_.Now()); }

void RoomClient::Handle(const Msg::Refused& m) {
  log_.Warning(std::string("request ") + Msg::MessageName(m.op) + " refused: " + ErrorCodeName(m.code) + ": " +
            Text::Escaped(m.text));
  // A refused property write was already applied locally and is rolled back first. The refusal
  // itself still goes on to the listener below.
  if (InRoom() && (m.op == Msg::SetRoomProps::kId || m.op == Msg::SetPlayerProps::kId)) UndoRefusedWrite();
  // Only a refusal of the join that is under way ends it; one for another request falls through to
  // OnRequestRefused. The state returns to None before the callback, so the listener can start
  // another join from inside it, for instance create a room when no random one was found.
  if (roomState_ == RoomState::Joining && m.op == joinOp_) {
    roomState_ = RoomState::None;
    if (!listener_) return;
    if (m.op == Msg::JoinRandomRoom::kId) {
      listener_->OnJoinRandomFailed(m.code, m.text);
    } else if (m.op == Msg::CreateRoom::kId) {
      listener_->OnCreateRoomFailed(m.code, m.text);
    } else {
      listener_->OnJoinRoomFailed(m.code, m.text);
    }
    return;
  }
  if (listener_) listener_->OnRequestRefused(m.code, m.text);
}

// --- Lobby --------------------------------------------------------------------------------------------

bool RoomClient::JoinLobby() { return IsConnected() && Send(Msg::JoinLobby{}); }

void RoomClient::Handle(const Msg::JoinedLobby&) {
  inLobby_ = true;
  if (listener_) listener_->OnJoinedLobby();
}

void RoomClient::Handle(const Msg::RoomList& m) {
  // Each list replaces the previous one entirely; nothing is merged.
  roomList_ = m.rooms;
  if (listener_) listener_->OnRoomListUpdated(roomList_);
}

// --- Rooms --------------------------------------------------------------------------------------------

bool RoomClient::BeginJoin() {
  if (!IsConnected() || roomState_ != RoomState::None) return false;
  // Joining lasts until JoinedRoom, a matching refusal or the end of the connection, and blocks
  // any further join meanwhile.
  roomState_ = RoomState::Joining;
  return true;
}

bool RoomClient::JoinRandomRoom(const Hashtable& expected, uint8_t expectedMaxPlayers) {
  if (!BeginJoin()) return false;
  // Lets the Refused handler match the answer to this join and choose the right failure callback.
  joinOp_ = Msg::JoinRandomRoom::kId;
  if (Send(Msg::JoinRandomRoom{expected, expectedMaxPlayers, nickname_, {}})) return true;
  // Nothing was sent, so no answer will come to end the Joining state; left in place, it would
  // block later joins.
  roomState_ = RoomState::None;
  return false;
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& o) {
  if (!BeginJoin()) return false;
  joinOp_ = Msg::CreateRoom::kId;
  if (Send(Msg::CreateRoom{name, o.maxPlayers, o.visible, o.open, o.cleanupOnLeave, o.props, o.lobbyKeys,
                           o.masterOnlyKeys, o.selfOnlyPlayerKeys, nickname_, {}})) {
    return true;
  }
  roomState_ = RoomState::None;
  return false;
}

bool RoomClient::JoinRoom(const std::string& name) {
  if (!BeginJoin()) return false;
  joinOp_ = Msg::JoinRoom::kId;
  if (Send(Msg::JoinRoom{name, nickname_, {}})) return true;
  roomState_ = RoomState::None;
  return false;
}

void RoomClient::Handle(const Msg::JoinedRoom& m) {
  if (roomState_ != RoomState::Joining) return;
  // Clears what an earlier room left behind. It also sets the state to None, so Joined is set
  // again further down, once the tables are filled.
  ResetRoom();
  room_ = RoomData{m.name, m.props, m.maxPlayers, m.open, m.visible, m.master, m.level};
  // The second copy follows the server alone and is what UndoRefusedWrite restores from;
  // `room_.props` also holds own writes not yet answered.
  serverRoomProps_ = m.props;
  localActor_ = m.actor;
  for (const PlayerInfo& p : m.players) {
    players_.push_back(Player{p.actor, p.nickname, p.props, p.actor == m.actor});
    serverPlayerProps_[p.actor] = p.props;
  }
  // The list stays in actor order from here on: PlayerJoined finds its insertion point by binary
  // search, which needs it sorted.
  std::sort(players_.begin(), players_.end(), [](const Player& a, const Player& b) { return a.actor < b.actor; });
  roomState_ = RoomState::Joined;
  RequestTime();
  log_.Info("joined room " + Text::Quoted(m.name) + " as actor " + std::to_string(m.actor));
  if (!listener_) return;
  if (m.created) listener_->OnCreatedRoom();
  listener_->OnJoinedRoom();
  // InRoom is asked again because one of the callbacks above may have left the room.
  if (!room_.level.empty() && syncScene_ && InRoom()) listener_->OnLoadLevel(room_.level);
}

bool RoomClient::LeaveRoom() {
  if (!InRoom()) return false;
  // Leaving does not wait for an answer, and the result of the send is ignored: the room is over
  // locally either way.
  Send(Msg::LeaveRoom{});
  ResetRoom();
  if (listener_) listener_->OnLeftRoom();
  return true;
}

void RoomClient::ResetRoom() {
  roomState_ = RoomState::None;
  room_ = RoomData{};
  players_.clear();
  localActor_ = 0;
  objects_.clear();
  // View serials start at 1 in each room; they only have to be unique within one actor's block of
  // ids.
  nextViewSerial_ = 1;
  pendingRoomKeys_.clear();
  pendingPlayerKeys_.clear();
  unansweredWrites_.clear();
  serverRoomProps_.clear();
  serverPlayerProps_.clear();
  lastStateStamp_.clear();
}

bool RoomClient::KickPlayer(int32_t actor) { return InRoom() && Send(Msg::KickPlayer{actor}); }

const Player* RoomClient::FindPlayer(int32_t actor) const {
  auto it = std::find_if(players_.begin(), players_.end(), [actor](const Player& p) { return p.actor == actor; });
  return it == players_.end() ? nullptr : &*it;
}

Player* RoomClient::MutablePlayer(int32_t actor) { return const_cast<Player*>(FindPlayer(actor)); }

void RoomClient::Handle(const Msg::PlayerJoined& m) {
  // A player already listed is ignored, so a repeated message neither adds a second entry nor
  // calls the listener twice.
  if (!InRoom() || FindPlayer(m.player.actor)) return;
  Player player{m.player.actor, m.player.nickname, m.player.props, false};
  auto at = std::upper_bound(players_.begin(), players_.end(), player.actor,
                             [](int32_t actor, const Player& p) { return actor < p.actor; });
  // Must precede the insertion, which moves `player` away. With actors 1 and 3 listed, actor 2 is
  // placed between them.
  serverPlayerProps_[player.actor] = player.props;
  const Player& added = *players_.insert(at, std::move(player));
  if (listener_) listener_->OnPlayerJoined(added);
}

void RoomClient::Handle(const Msg::PlayerLeft& m) {
  if (!InRoom()) return;
  auto it = std::find_if(players_.begin(), players_.end(), [&](const Player& p) { return p.actor == m.actor; });
  if (it == players_.end()) return;
  // Moved out before the erase, so the listener gets the player's data although the list no longer
  // holds the player.
  Player gone = std::move(*it);
  players_.erase(it);
  serverPlayerProps_.erase(m.actor);
  for (auto& [id, object] : objects_) {
    // Objects outlive their owner here. With owner 0, ControllerOf hands them to the master until
    // the server destroys them.
    if (object.owner == m.actor) object.owner = 0;
  }
  if (listener_) listener_->OnPlayerLeft(gone);
}

void RoomClient::Handle(const Msg::MasterSwitched& m) {
  if (!InRoom()) return;
  room_.master = m.master;
  const Player* master = FindPlayer(m.master);
  log_.Info("master switched to actor " + std::to_string(m.master));
  if (listener_ && master) listener_->OnMasterSwitched(*master);
}

bool RoomClient::SetRoomProperties(const Hashtable& changes) {
  if (!InRoom()) return false;
  // Encoded before anything is changed, so a write that cannot be encoded leaves the properties,
  // the pending counts and the listener untouched.
  auto bytes = MessageCodec::EncodeToBytes(Msg::ClientMessage(Msg::SetRoomProps{changes}));
  if (!bytes) {
    log_.Warning("room properties not set: " + bytes.Error().ToString());
    return false;
  }
  MergeProperties(room_.props, changes);
  NoteOwnWrite(0, changes, pendingRoomKeys_);
  if (listener_) listener_->OnRoomPropertiesChanged(changes);
  return SendEncoded(bytes.Value(), Channel::Reliable);
}

void RoomClient::Handle(const Msg::RoomPropsChanged& m) {
  if (!InRoom()) return;
  // Merged even for keys that ApplyChanges skips, because this copy must show what the server
  // holds, not what is shown locally.
  MergeProperties(serverRoomProps_, m.props);
  if (m.by == localActor_) SettleOwnWrite();
  const Hashtable changed = ApplyChanges(room_.props, m.props, m.by == localActor_, pendingRoomKeys_);
  if (listener_ && !changed.empty()) listener_->OnRoomPropertiesChanged(changed);
}

Hashtable RoomClient::ApplyChanges(Hashtable& target, const Hashtable& changes, bool ownEcho,
                                   std::map<std::string, int>& pending) {
  // Own writes are merged and notified when made. The server relays every write to every member in one
  // order, so while an own write of a key is in flight, a write of that key from elsewhere was ordered
  // before it and is already overwritten: skip it. The echo of an own write settles the key.
  Hashtable changed;
  Hashtable applied;
  for (const auto& [key, value] : changes) {
    auto count = pending.find(key);
    // Example: two own writes set a key to 1, then 2, so its count is 2. Another member's 9 is
    // skipped, the echo of 1 lowers the count to 1 and is skipped as well, and the echo of 2
    // removes the count and is applied. The local value stays 2 throughout.
    if (ownEcho && count != pending.end() && --count->second <= 0) {
      pending.erase(count);
      count = pending.end();
    }
    if (count != pending.end()) continue;
    auto it = target.find(key);
    // A null value means removal, which changes something only if the key is present.
    const bool differs = value.IsNull() ? it != target.end() : it == target.end() || !(it->second == value);
    // Writes by others are reported even when the value is the same. An own echo is reported only
    // if it differs, since the listener heard of the write when it was made.
    if (differs || !ownEcho) changed.emplace(key, value);
    applied.emplace(key, value);
  }
  MergeProperties(target, applied);
  return changed;
}

// Records a write twice: a count per key tells ApplyChanges what to skip, and a queue entry with
// all its keys tells UndoRefusedWrite what to restore. Actor 0 stands for the room's own
// properties.
void RoomClient::NoteOwnWrite(int32_t actor, const Hashtable& changes, std::map<std::string, int>& pending) {
  UnansweredWrite& write = unansweredWrites_.emplace_back(UnansweredWrite{actor, {}});
  for (const auto& [key, value] : changes) {
    ++pending[key];
    write.keys.push_back(key);
  }
}

void RoomClient::SettleOwnWrite() {
  // Answers are matched to writes by order alone. Room and player writes share this queue, so each
  // echo or refusal must take exactly one entry from the front, or later refusals would undo the
  // wrong write.
  if (!unansweredWrites_.empty()) unansweredWrites_.pop_front();
}

void RoomClient::UndoRefusedWrite() {
  if (unansweredWrites_.empty()) return;
  const UnansweredWrite write = std::move(unansweredWrites_.front());
  unansweredWrites_.pop_front();
  Player* player = write.actor != 0 ? MutablePlayer(write.actor) : nullptr;
  // The player has left, so there are no properties to restore; the entry is already off the
  // queue.
  if (write.actor != 0 && !player) return;
  Hashtable& local = player ? player->props : room_.props;
  const Hashtable& server = player ? serverPlayerProps_[write.actor] : serverRoomProps_;
  std::map<std::string, int>& pending = player ? pendingPlayerKeys_[write.actor] : pendingRoomKeys_;
  // A key another own write still covers keeps that write's value: its echo or refusal settles it.
  Hashtable changed;
  for (const std::string& key : write.keys) {
    auto count = pending.find(key);
    // Example: the server holds 5 and a refused write had set 7. If it was the only one in flight,
    // the count falls to 0 and 5 comes back. If a newer write set 8, the count falls to 1 and 8
    // stays.
    if (count != pending.end() && --count->second > 0) continue;
    if (count != pending.end()) pending.erase(count);
    auto held = server.find(key);
    auto mine = local.find(key);
    if (held == server.end()) {
      // The server never had this key, so the undo removes it with a null value.
      if (mine != local.end()) changed.emplace(key, Value());
    } else if (mine == local.end() || !(mine->second == held->second)) {
      changed.emplace(key, held->second);
    }
  }
  if (changed.empty()) return;
  MergeProperties(local, changed);
  if (!listener_) return;
  if (player) {
    listener_->OnPlayerPropertiesChanged(*player, changed);
  } else {
    listener_->OnRoomPropertiesChanged(changed);
  }
}

bool RoomClient::SetPlayerProperties(int32_t actor, const Hashtable& changes) {
  Player* player = InRoom() ? MutablePlayer(actor) : nullptr;
  if (!player) return false;
  auto bytes = MessageCodec::EncodeToBytes(Msg::ClientMessage(Msg::SetPlayerProps{actor, changes}));
  if (!bytes) {
    log_.Warning("player properties not set: " + bytes.Error().ToString());
    return false;
  }
  MergeProperties(player->props, changes);
  // Counts are kept per actor, because the same key on two players is two separate properties.
  NoteOwnWrite(actor, changes, pendingPlayerKeys_[actor]);
  if (listener_) listener_->OnPlayerPropertiesChanged(*player, changes);
  return SendEncoded(bytes.Value(), Channel::Reliable);
}

void RoomClient::Handle(const Msg::PlayerPropsChanged& m) {
  if (!InRoom()) return;
  // Settled before the player is looked up: the echo of a write to someone who has since left must
  // still take its entry off the queue.
  if (m.by == localActor_) SettleOwnWrite();
  Player* player = MutablePlayer(m.actor);
  if (!player) return;
  MergeProperties(serverPlayerProps_[m.actor], m.props);
  const Hashtable changed = ApplyChanges(player->props, m.props, m.by == localActor_, pendingPlayerKeys_[m.actor]);
  if (listener_ && !changed.empty()) listener_->OnPlayerPropertiesChanged(*player, changed);
}

bool RoomClient::SetRoomOpen(bool open) {
  if (!IsMaster()) return false;
  room_.open = open;
  // The message carries both flags, so the unchanged one goes along with its current value.
  return Send(Msg::SetRoomFlags{room_.open, room_.visible});
}

bool RoomClient::SetRoomVisible(bool visible) {
  if (!IsMaster()) return false;
  room_.visible = visible;
  return Send(Msg::SetRoomFlags{room_.open, room_.visible});
}

void RoomClient::Handle(const Msg::RoomFlagsChanged& m) {
  if (!InRoom()) return;
  room_.open = m.open;
  room_.visible = m.visible;
}

// --- Scene --------------------------------------------------------------------------------------------

bool RoomClient::LoadLevel(const std::string& level) {
  if (!IsMaster() || !Send(Msg::LoadLevel{level})) return false;
  room_.level = level;
  // The master's own load does not depend on `syncScene_`; that flag only decides whether a level
  // announced by the server is followed.
  if (listener_) listener_->OnLoadLevel(level);
  return true;
}

void RoomClient::Handle(const Msg::LevelLoaded& m) {
  if (!InRoom()) return;
  // Stored even when scenes are not synced, so the room's level is still known.
  room_.level = m.level;
  if (syncScene_ && listener_) listener_->OnLoadLevel(m.level);
}

// --- Networked objects --------------------------------------------------------------------------------

int32_t RoomClient::Instantiate(const std::string& templateName, Base::Vec3 position, Base::Quat rotation,
                                ValueArray data, bool roomOwned) {
  if (!InRoom() || (roomOwned && !IsMaster())) return 0;
  if (localActor_ >= INT32_MAX / kViewIdsPerActor || nextViewSerial_ >= kViewIdsPerActor) {
    log_.Error("no view id left for actor " + std::to_string(localActor_));
    return 0;
  }
  const int32_t viewId = localActor_ * kViewIdsPerActor + nextViewSerial_;
  if (!Send(Msg::Instantiate{viewId, templateName, position, rotation, data, roomOwned})) return 0;
  ++nextViewSerial_;
  NetObject& object = objects_[viewId] =
      NetObject{viewId, templateName, roomOwned ? 0 : localActor_, localActor_, roomOwned, position, rotation,
                std::move(data)};
  if (listener_) listener_->OnObjectInstantiated(object);
  return viewId;
}

void RoomClient::Handle(const Msg::Instantiated& m) {
  if (!InRoom()) return;
  NetObject& object = objects_[m.viewId] =
      NetObject{m.viewId, m.templateName, m.owner, m.creator, m.roomOwned, m.position, m.rotation, m.data};
  if (listener_) listener_->OnObjectInstantiated(object);
}

bool RoomClient::Destroy(int32_t viewId) {
  // Needs an entry in the object map, not just control: ControllerOf also answers for scene views
  // that have none.
  if (!FindObject(viewId) || !IsMine(viewId) || !Send(Msg::Destroy{viewId})) return false;
  RemoveObject(viewId);
  return true;
}

void RoomClient::Handle(const Msg::Destroyed& m) {
  if (InRoom()) RemoveObject(m.viewId);
}

void RoomClient::RemoveObject(int32_t viewId) {
  auto it = objects_.find(viewId);
  if (it == objects_.end()) return;
  // Drops the stamps of all senders for this view. Otherwise a later object with the same id could
  // have its first states taken for stale ones.
  lastStateStamp_.erase(lastStateStamp_.lower_bound({viewId, INT32_MIN}),
                        lastStateStamp_.upper_bound({viewId, INT32_MAX}));
  // Called while the object is still in the map, so the listener can look it up.
  if (listener_) listener_->OnObjectDestroyed(it->second);
  objects_.erase(viewId);  // by key: the listener may have changed the map
}

const NetObject* RoomClient::FindObject(int32_t viewId) const {
  auto it = objects_.find(viewId);
  return it == objects_.end() ? nullptr : &it->second;
}

int32_t RoomClient::ControllerOf(int32_t viewId) const {
  // Scene views belong to the master without needing an entry. Other views must be known, or the
  // answer is 0; they go to their owner while that player is in the room, and to the master
  // otherwise.
  if (viewId > 0 && viewId <= kMaxSceneViewId) return room_.master;
  const NetObject* object = FindObject(viewId);
  if (!object) return 0;
  return object->owner != 0 && FindPlayer(object->owner) ? object->owner : room_.master;
}

bool RoomClient::Rpc(int32_t viewId, const std::string& method, RpcTarget target, const ValueArray& args,
                     bool encrypt) {
  if (!InRoom() || viewId <= 0) return false;
  if (encrypt) {
    auto plain = SealedCall::Encode(method, args);
    if (plain.empty()) {
      log_.Warning("call " + method + " not sent: over the wire limits");
      return false;
    }
    // The view and the target go into the sealing context as well as the message, tying the sealed
    // bytes to both.
    if (!Send(Msg::SealedRpc{viewId, target, crypto_.Seal(plain, SealedCall::ContextToServer(viewId, target))})) {
      return false;
    }
  } else if (!Send(Msg::Rpc{viewId, target, method, args})) {
    return false;
  }
  // For these targets the caller's own copy runs here, once the send has succeeded, stamped with
  // the estimated server time. Other targets make no local call.
  if ((target == RpcTarget::All || target == RpcTarget::AllBuffered) && listener_) {
    listener_->OnRpc(viewId, method, args, RpcInfo{localActor_, ServerTime(), encrypt});
  }
  return true;
}

void RoomClient::Handle(const Msg::RpcEvent& m) {
  if (InRoom() && listener_) listener_->OnRpc(m.viewId, m.method, m.args, RpcInfo{m.sender, m.serverTime, false});
}

void RoomClient::Handle(const Msg::SealedRpcEvent& m) {
  if (!InRoom()) return;
  // The context is built from the sender and view named in the message. If the call does not open
  // or does not decode, it is logged and dropped.
  auto plain = crypto_.Open(m.sealed, SealedCall::ContextToClient(m.sender, m.viewId));
  auto call = plain ? SealedCall::Decode(*plain) : std::nullopt;
  if (!call) {
    log_.Warning("ignored a sealed call on view " + std::to_string(m.viewId) + " that does not open");
    return;
  }
  if (listener_) listener_->OnRpc(m.viewId, call->method, call->args, RpcInfo{m.sender, m.serverTime, true});
}

bool RoomClient::SendState(int32_t viewId, const ValueArray& data) {
  // Sent unreliably, so a state may be lost or overtaken. The stamp comes from ServerTime, which
  // never runs backwards, and lets the receiver drop late ones.
  return IsMine(viewId) && Send(Msg::State{viewId, ServerTime(), data}, Channel::Unreliable);
}

// Each sender's stream of a view is applied in the order written: the link may reorder state packets, and a
// sender's stamps never run back, so one not newer than the last applied is stale.
void RoomClient::Handle(const Msg::StateEvent& m) {
  if (!InRoom()) return;
  auto [last, first] = lastStateStamp_.try_emplace({m.viewId, m.sender}, m.timestamp);
  if (!first) {
    // Equal stamps are dropped too, so a duplicated packet is not applied twice. The first state
    // from a sender has nothing to compare with and always passes.
    if (m.timestamp <= last->second) return;
    last->second = m.timestamp;
  }
  if (listener_) listener_->OnState(m.viewId, m.data, StateInfo{m.sender, m.timestamp});
}

void RoomClient::SetSendRate(int perSecond) { settings_.sendRate = std::clamp(perSecond, 1, 1000); }

// The lower bound matters because SerializationDue divides by this rate: 0 given here becomes 1.
void RoomClient::SetSerializationRate(int perSecond) { settings_.serializationRate = std::clamp(perSecond, 1, 1000); }

bool RoomClient::SerializationDue() {
  const double now = clock_.Now();
  // A true result uses up the slot, so ask once per tick and act on it. At 10 per second with a
  // slot due at 5.0, asking at 5.03 sets the next to 5.1; asking at 7.0 sets it to 7.1, and the
  // missed slots are dropped.
  if (now < nextSerialization_) return false;
  const double interval = 1.0 / settings_.serializationRate;
  // Keep the cadence steady, but do not try to catch up after a long stall.
  nextSerialization_ = nextSerialization_ + interval < now ? now + interval : nextSerialization_ + interval;
  return true;
}

}  // namespace Net
