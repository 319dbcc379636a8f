#include "ClientModel.h"

#include <type_traits>
#include <variant>

#include "Check.h"
#include "Same.h"
#include "net/client/RoomTypes.h"
#include "net/crypto/SealedCall.h"
#include "net/wire/MessageCodec.h"

namespace ServerFuzz {

using namespace Net;

// Scene views, 1 to kMaxSceneViewId, always answer to the master and need no entry in objects.
// Above that range the owner controls the view while still a player; with owner 0 or an owner who
// has gone, control falls to the master.
int32_t RoomView::ControllerOf(int32_t viewId) const {
  if (viewId <= 0) return 0;
  if (viewId <= kMaxSceneViewId) return master;
  auto it = objects.find(viewId);
  if (it == objects.end()) return 0;
  return it->second.owner != 0 && players.count(it->second.owner) ? it->second.owner : master;
}

// The decoded message sits behind a shared_ptr to const, so the copies later held in last_,
// handshake_, creation_ and own_ share one decode. Bytes that fail to decode are queued too, with
// a null message, because the server's marker for them still pops an entry.
void ClientModel::Sent(Channel channel, const std::vector<uint8_t>& bytes) {
  SentRequest request{channel, nullptr, false};
  auto decoded = MessageCodec::DecodeClient(bytes);
  if (decoded) {
    if (const auto* hello = std::get_if<Msg::Hello>(&decoded.Value())) {
      // Testing keysMade_ first keeps a script that never asked for its key from creating one here
      // just for the comparison.
      request.ownKey = keysMade_ && hello->publicKey == keys.OwnPublicKey();
    }
    request.message = std::make_shared<const Msg::ClientMessage>(std::move(decoded.Value()));
  }
  // Copied before the move on the next line empties request; SentAgain queues this copy.
  last_ = request;
  sent_.push_back(std::move(request));
  lastPacket = bytes;
  lastChannel = channel;
}

// Does nothing when no request is pending, so it can be called both between events and at the end
// of a pass.
void ClientModel::Settle() {
  if (own_) ApplyOwn(*own_->message);
  own_.reset();
}

// The checks are the conditions under which the server may accept each request without refusing
// it. A request made outside a room also lands here if no refusal came, and fails on the empty
// room.
void ClientModel::ApplyOwn(const Msg::ClientMessage& request) {
  const std::string what = Who() + ": the server took its own ";
  if (const auto* m = std::get_if<Msg::Instantiate>(&request)) {
    CHECK(room && !room->objects.count(m->viewId), what + "instantiation of a view that exists");
    room->objects[m->viewId] = ObjectView{m->roomOwned ? 0 : room->actor, room->actor, m->roomOwned, m->templateName};
  } else if (const auto* m = std::get_if<Msg::Destroy>(&request)) {
    // The erase inside the check is the effect itself. CHECK evaluates its condition exactly once,
    // and erase returns 0 when the view is unknown.
    CHECK(room && room->objects.erase(m->viewId), what + "destruction of no object");
  } else if (const auto* m = std::get_if<Msg::LoadLevel>(&request)) {
    CHECK(room && room->master == room->actor, what + "level load while not master");
    room->level = m->level;
  } else if (const auto* m = std::get_if<Msg::SetRoomFlags>(&request)) {
    CHECK(room && room->master == room->actor, what + "room flags while not master");
    room->open = m->open;
    room->visible = m->visible;
  }
}

void ClientModel::Apply(const ScriptTransport::Item& item) {
  using Kind = ScriptTransport::Item::Kind;
  CHECK(!closed, Who() + " heard from the server after it was disconnected");
  const Msg::Refused* refusal = item.message ? std::get_if<Msg::Refused>(item.message.get()) : nullptr;
  const bool told = item.message && std::holds_alternative<Msg::Disconnecting>(*item.message);
  if (turnedAway_) {
    // A connection beyond the limits is told why and closed, before anything else.
    CHECK(told && std::get<Msg::Disconnecting>(*item.message).cause == *turnedAway_,
          Who() + " was taken past the server's connection limits");
    turnedAway_.reset();
  }
  if (throttled_) {
    // A request the budget dropped is answered next (unless it was the strike too many).
    CHECK(told || (refusal && refusal->op == *throttled_ && refusal->code == ErrorCode::Throttled),
          Who() + ": a request dropped by the budget was not answered as throttled");
    throttled_.reset();
  }
  if (own_) {
    // A refusal (or a drop) comes right after the request's marker, before anything else for this client.
    if (told || (refusal && refusal->op == MessageCodec::IdOf(*own_->message))) {
      own_.reset();
    } else {
      Settle();
    }
  }
  switch (item.kind) {
    case Kind::Opened: {
      CHECK(!opened, Who() + " opened twice");
      opened = true;
      connectedAt = item.now;
      requests_.emplace(config_.requestsPerSecond, config_.requestBurst, item.now);
      if (config_.maxConnections != 0 && item.live >= config_.maxConnections) {
        turnedAway_ = DisconnectCause::ServerFull;
      } else if (config_.maxConnectionsPerAddress != 0 && address_ != 0 &&
                 item.liveFromAddress >= config_.maxConnectionsPerAddress) {
        turnedAway_ = DisconnectCause::AddressLimit;
      }
      return;
    }
    case Kind::Polled: Polled(item); return;
    case Kind::Closed:
      CHECK(closing, Who() + " closed without Disconnecting");
      closed = true;
      return;
    case Kind::Packet:
      CHECK(opened, Who() + " got a packet before it was connected");
      CHECK(!closing, Who() + " got a packet after Disconnecting");
      now_ = item.now;
      if (std::holds_alternative<Msg::RoomList>(*item.message)) step.roomListBytes += item.size;
      Received(*item.message);
      return;
  }
}

bool ClientModel::Unused() const { return welcomed && !room && !inLobby; }

// The server key is consumed by the first call, so the derivation runs once and later calls return
// its stored result, even if it failed. Without a Welcome to a Hello carrying the client's own key
// there is nothing to derive and the answer stays false.
bool ClientModel::KeysReady() {
  if (serverKey_) {
    keysReady_ = keys.DeriveAsClient(*serverKey_);
    serverKey_.reset();
  }
  return keysReady_;
}

// Matches one marker to the oldest queued request and works out which replies are now allowed. The
// steps follow the server's: budget first, then decoding, then channel and handshake order, so a
// malformed request still spends budget.
void ClientModel::Polled(const ScriptTransport::Item& item) {
  CHECK(!sent_.empty() && requests_, Who() + ": the server took a request that was never sent");
  SentRequest request = std::move(sent_.front());
  sent_.pop_front();
  CHECK(request.channel == item.channel, Who() + ": a request changed channel on the way");
  ++step.requestsTaken;
  // The same budget the server keeps: a request over it is dropped without a reply. A member's leave
  // always passes, and spends nothing.
  const uint8_t op = item.bytes.empty() ? 0 : item.bytes[0];
  // Judged by the first byte alone and before the room is cleared below, so a leave passes for
  // free only while the client is in a room.
  const bool leaving = op == Msg::LeaveRoom::kId && room.has_value();
  // Nothing on the unreliable channel, and no state packet, is ever answered.
  answerable_ = item.channel == Channel::Reliable && op != Msg::State::kId;
  // The short circuit matters: a leave must not reach Take, or the mirrored budget would drift
  // from the server's. An unanswerable request over budget sets no expectation, as it vanishes
  // silently.
  if (!leaving && !requests_->Take(item.now)) {
    if (answerable_) throttled_ = op;
    return;
  }
  if (!request.message) return;
  const bool isState = std::holds_alternative<Msg::State>(*request.message);
  const bool isHello = std::holds_alternative<Msg::Hello>(*request.message);
  // State belongs on the unreliable channel and everything else on the reliable one: a State sent
  // reliably gives true != false and stops here. Before Welcome only a Hello gets through.
  if (isState != (request.channel == Channel::Unreliable) || (!welcomed && !isHello)) return;
  ++step.requestsActedOn;
  if (isHello && !welcomed) handshake_ = request;
  // Kept until the next JoinedRoom clears it or a later CreateRoom replaces it.
  if (std::holds_alternative<Msg::CreateRoom>(*request.message)) creation_ = request;
  // LeaveRoom has no reply: the marker is where the client is out.
  const bool lobbyMember = std::holds_alternative<Msg::JoinLobby>(*request.message) ? !room : inLobby;
  // A lobby member who leaves a room is owed a fresh list, and the idle clock restarts at the
  // marker. listOwedSince is set only when empty, so repeated requests don't push back the time
  // the wait began.
  if (std::holds_alternative<Msg::LeaveRoom>(*request.message) && room) {
    room.reset();
    idleSince = item.now;
    if (lobbyMember && !listOwedSince) listOwedSince = item.now;
  } else if (std::holds_alternative<Msg::JoinLobby>(*request.message) && lobbyMember && !listOwedSince) {
    listOwedSince = item.now;
  }
  const auto& m = *request.message;
  // Held back rather than applied, as a refusal may follow. If Instantiate is followed by Refused
  // for the same op, the room stays unchanged; if PlayerJoined comes next, the object is added
  // first and the player after it.
  if (std::holds_alternative<Msg::Instantiate>(m) || std::holds_alternative<Msg::Destroy>(m) ||
      std::holds_alternative<Msg::LoadLevel>(m) || std::holds_alternative<Msg::SetRoomFlags>(m)) {
    own_ = request;
  }
}

void ClientModel::Received(const Msg::ServerMessage& message) {
  const std::string who = Who();
  if (!std::holds_alternative<Msg::RoomList>(message) && !std::holds_alternative<Msg::Disconnecting>(message)) {
    step.heardNonTimed = true;
  }
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        const std::string what = who + " got " + M::kName;
        if constexpr (std::is_same_v<M, Msg::Welcome>) {
          CHECK(!welcomed && handshake_.has_value(), what + " without a Hello");
          const auto& hello = std::get<Msg::Hello>(*handshake_->message);
          welcomed = true;
          idleSince = m.serverTime;
          version = hello.gameVersion;
          if (handshake_->ownKey) serverKey_ = m.publicKey;
          handshake_.reset();
          CHECK(m.serverTime >= lastServerTime, what + " with the clock running back");
          lastServerTime = m.serverTime;
        } else if constexpr (std::is_same_v<M, Msg::Refused>) {
          CHECK(answerable_, what + " for a state packet or a packet of the unreliable channel");
          step.refusals.push_back(m);
        } else if constexpr (std::is_same_v<M, Msg::JoinedLobby>) {
          CHECK(welcomed, what + " before Welcome");
          inLobby = true;
        } else if constexpr (std::is_same_v<M, Msg::RoomList>) {
          CHECK(welcomed && inLobby && !room, what + " outside the lobby");
          listOwedSince.reset();
          listOwedPasses = 0;
          step.roomLists.push_back(m);
          std::map<std::string, bool> seen;
          for (const auto& info : m.rooms) {
            CHECK(!seen[info.name], what + " naming '" + info.name + "' twice");
            seen[info.name] = true;
            CHECK(info.visible && info.playerCount >= 1, what + " listing an empty or hidden room");
            CHECK(info.maxPlayers == 0 || info.playerCount <= info.maxPlayers, what + " listing an overfull room");
          }
        } else if constexpr (std::is_same_v<M, Msg::JoinedRoom>) {
          CHECK(welcomed && !room, what + " while in a room");
          RoomView view;
          view.name = m.name;
          view.actor = m.actor;
          view.master = m.master;
          view.maxPlayers = m.maxPlayers;
          view.open = m.open;
          view.visible = m.visible;
          view.props = m.props;
          view.level = m.level;
          for (const auto& p : m.players) {
            CHECK(p.actor > view.highestActor, what + " with players out of order");
            view.highestActor = p.actor;
            view.players[p.actor] = p;
          }
          CHECK(view.highestActor == m.actor, what + ": the joiner is not the newest player");
          CHECK(view.players.count(m.master), what + " whose master is not a player");
          CHECK(m.maxPlayers == 0 || m.players.size() <= m.maxPlayers, what + " over its maximum");
          if (m.created) {
            CHECK(creation_.has_value(), what + " as the creator of a room it did not ask for");
            const auto& asked = std::get<Msg::CreateRoom>(*creation_->message);
            view.createdWith.emplace(asked.masterOnlyKeys, asked.selfOnlyPlayerKeys);
          }
          creation_.reset();
          listOwedSince.reset();
          listOwedPasses = 0;
          room = std::move(view);
        } else if constexpr (std::is_same_v<M, Msg::PlayerJoined>) {
          CHECK(room && m.player.actor > room->highestActor, what + " with a used actor number");
          room->highestActor = m.player.actor;
          room->players[m.player.actor] = m.player;
        } else if constexpr (std::is_same_v<M, Msg::PlayerLeft>) {
          CHECK(room && room->players.count(m.actor) && m.actor != room->actor, what + " for no other player");
          room->players.erase(m.actor);
          for (auto& [viewId, object] : room->objects) {
            if (object.owner == m.actor) object.owner = 0;
          }
        } else if constexpr (std::is_same_v<M, Msg::MasterSwitched>) {
          CHECK(room && room->players.count(m.master), what + " to no player");
          room->master = m.master;
        } else if constexpr (std::is_same_v<M, Msg::RoomPropsChanged>) {
          CHECK(room && room->players.count(m.by), what + " by no player");
          MergeProperties(room->props, m.props);
          step.roomProps.push_back(m);
        } else if constexpr (std::is_same_v<M, Msg::PlayerPropsChanged>) {
          CHECK(room && room->players.count(m.by) && room->players.count(m.actor), what + " about no player");
          MergeProperties(room->players[m.actor].props, m.props);
          step.playerProps.push_back(m);
        } else if constexpr (std::is_same_v<M, Msg::RoomFlagsChanged>) {
          CHECK(room.has_value(), what + " outside a room");
          room->open = m.open;
          room->visible = m.visible;
        } else if constexpr (std::is_same_v<M, Msg::RpcEvent> || std::is_same_v<M, Msg::SealedRpcEvent>) {
          // Buffered calls of players who have left are replayed too, so the sender need not be here.
          CHECK(room && m.sender >= 1 && m.sender <= room->highestActor, what + " from no player");
          CHECK(m.viewId >= 1 && (m.viewId <= kMaxSceneViewId || room->objects.count(m.viewId)),
                what + " on view " + std::to_string(m.viewId) + ", which does not exist");
          StepLog::Call call{m.sender, m.viewId, {}, {}};
          if constexpr (std::is_same_v<M, Msg::RpcEvent>) {
            call.method = m.method;
            call.args = m.args;
          } else if (KeysReady()) {
            auto plain = keys.Open(m.sealed, SealedCall::ContextToClient(m.sender, m.viewId));
            CHECK(plain.has_value(), what + " that does not open");
            auto decoded = SealedCall::Decode(*plain);
            CHECK(decoded.has_value(), what + " that does not decode");
            call.method = decoded->method;
            call.args = decoded->args;
          }
          step.calls.push_back(std::move(call));
        } else if constexpr (std::is_same_v<M, Msg::Instantiated>) {
          CHECK(room && !room->objects.count(m.viewId), what + " for a view that exists");
          CHECK(m.viewId > kMaxSceneViewId && m.viewId / kViewIdsPerActor == m.creator,
                what + " outside its creator's view ids");
          CHECK(m.owner == 0 || room->players.count(m.owner), what + " owned by no player");
          CHECK(!m.roomOwned || m.owner == 0, what + ": a room object with an owner");
          room->objects[m.viewId] = ObjectView{m.owner, m.creator, m.roomOwned, m.templateName};
        } else if constexpr (std::is_same_v<M, Msg::Destroyed>) {
          CHECK(room && room->objects.erase(m.viewId), what + " for no object");
        } else if constexpr (std::is_same_v<M, Msg::StateEvent>) {
          CHECK(room && m.sender != room->actor, what + " of its own");
          CHECK(room->ControllerOf(m.viewId) == m.sender, what + " from a player who does not control the view");
          step.states.push_back(m);
        } else if constexpr (std::is_same_v<M, Msg::TimeResponse>) {
          CHECK(welcomed && m.serverTime >= lastServerTime, what + " with the clock running back");
          lastServerTime = m.serverTime;
          step.times.push_back(m);
        } else if constexpr (std::is_same_v<M, Msg::LevelLoaded>) {
          CHECK(room.has_value(), what + " outside a room");
          room->level = m.level;
        } else if constexpr (std::is_same_v<M, Msg::Disconnecting>) {
          CHECK(m.cause != DisconnectCause::Idle ||
                    (Unused() && config_.idleTimeout > 0 && now_ - idleSince > config_.idleTimeout),
                what + " as idle while it was not");
          CHECK((m.cause != DisconnectCause::ServerFull && m.cause != DisconnectCause::AddressLimit) || !welcomed,
                what + ": turned away after it was taken");
          closing = true;
          closeCause = m.cause;
          // The handshake and idle timeouts are the server's timed work, not an answer to anyone.
          const bool timedOut =
              (m.cause == DisconnectCause::ProtocolError && !welcomed) || m.cause == DisconnectCause::Idle;
          if (!timedOut) step.heardNonTimed = true;
        }
      },
      message);
}

}  // namespace ServerFuzz
