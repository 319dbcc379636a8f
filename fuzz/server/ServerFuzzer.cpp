// The input is a script for one ServerCore and a handful of simulated clients: connects and hang-ups,
// well-formed requests from the message table with fuzzed fields, mutated and raw packets, floods, stale
// packets of closed connections and the passing of time. After every server pass the clients' views (built
// only from what the server sent) are checked against the server's rooms, and the rooms against the rules
// that must hold whatever the clients send. Any broken rule aborts.
//
// Script: a sequence of operations, each an opcode byte then its own choices. Opcode bit 7: queue the
// packets without running the server (so requests of several clients meet in one pass); bit 6: send the
// request on the other channel; the low bits pick the operation (see Op).

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Check.h"
#include "ClientModel.h"
#include "Same.h"
#include "ScriptInput.h"
#include "ScriptTransport.h"
#include "base/clock/ManualClock.h"
#include "net/client/RoomTypes.h"
#include "net/crypto/SealedCall.h"
#include "net/server/Room.h"
#include "net/server/ServerCore.h"
#include "net/wire/MessageCodec.h"
#include "net/wire/ValueCodec.h"
#include "net/wire/Writer.h"
#include "net/wire/Text.h"

namespace ServerFuzz {
namespace {

using namespace Net;

// --- Deterministic randomness ---------------------------------------------------------------------------
// Key pairs and nonces come from libsodium's random source; a seeded one makes every input replay the same.

uint64_t rngState = 0;

uint32_t NextRandom() {
  rngState += 0x9e3779b97f4a7c15ULL;
  uint64_t z = rngState;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

const char* RandomName() { return "fuzz-seeded"; }
void RandomBuf(void* const buf, const size_t size) {
  auto* bytes = static_cast<uint8_t*>(buf);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(NextRandom());
}

randombytes_implementation seededRandom = {RandomName, NextRandom, nullptr, nullptr, RandomBuf, nullptr};
// Before anything calls sodium_init (the first SessionCrypto does).
const bool randomInstalled = randombytes_set_implementation(&seededRandom) == 0;

// --- The script -----------------------------------------------------------------------------------------

constexpr size_t kSlots = 6;

/// Limits low enough for a few clients and short floods to meet them.
ServerConfig Config() {
  ServerConfig config;
  config.requestsPerSecond = 20.0;
  config.requestBurst = 40.0;
  config.maxStrikes = 30;
  config.maxConnections = kSlots - 1;
  config.maxConnectionsPerAddress = 3;
  config.idleTimeout = 20.0;
  config.roomListBytesPerSecond = 256;  // lists wait their turn often
  config.roomListBurstBytes = 64;
  return config;
}

/// Slots share two addresses.
uint32_t AddressOf(size_t slot) { return 0x0A000001u + static_cast<uint32_t>(slot % 2); }
const char* const kVersions[] = {"1", "2", ""};
// A join replays at most the room's buffer; beyond that one request makes a few messages per receiver.
constexpr size_t kMostBytesPerRequest = 4 * Limits::kMaxMessageBytes;

enum class Op : uint8_t {
  Connect,          ///< a connection, no Hello yet
  ConnectAndHello,  ///< a connection and a Hello with the client's own key
  Hangup,           ///< the client goes away (request or timeout)
  Stale,            ///< a packet or a hang-up of a connection that is already closed
  Advance,          ///< time passes
  Flood,            ///< the client's last packet again, many times
  Raw,              ///< arbitrary bytes
  Mutated,          ///< a well-formed request with bytes changed, cut or added
  Request,          ///< a well-formed request of a kind chosen next (Kind)
  Count
};

enum class Kind : uint8_t {
  Hello,
  JoinLobby,
  JoinRandomRoom,
  CreateRoom,
  JoinRoom,
  LeaveRoom,
  KickPlayer,
  SetRoomProps,
  SetPlayerProps,
  SetRoomFlags,
  Rpc,
  SealedRpc,
  Instantiate,
  Destroy,
  State,
  TimeRequest,
  LoadLevel,
  Count
};

/// How a sealed call is made: properly, or broken in one of the ways the server must refuse.
enum class Seal : uint8_t { Proper, WrongContext, Tampered, Random, NotACall, Count };

/// A request sent in a pass, for the checks that need to know what was asked.
struct Request {
  size_t slot;
  Msg::ClientMessage message;
  Seal seal = Seal::Proper;
  std::string sealedMethod;
  ValueArray sealedArgs;
  size_t bytes = 0;  ///< encoded size
};

using RoomId = std::pair<std::string, std::string>;  ///< (version, name)

/// Who may write what in a room, as its creator asked: master-only room keys, self-only player keys.
struct WriteRules {
  std::vector<std::string> masterOnly;
  std::vector<std::string> selfOnly;
};

/// Whether an entry of a creator's key list names `key`: itself, or with a trailing '*' any key it begins.
bool Names(const std::vector<std::string>& entries, const std::string& key) {
  for (const std::string& e : entries) {
    const bool prefix = !e.empty() && e.back() == '*';
    if (prefix ? key.compare(0, e.size() - 1, e, 0, e.size() - 1) == 0 && key.size() >= e.size() - 1 : key == e) {
      return true;
    }
  }
  return false;
}

bool NamesAny(const std::vector<std::string>& entries, const Hashtable& props) {
  for (const auto& [key, value] : props) {
    if (Names(entries, key)) return true;
  }
  return false;
}

class Harness {
 public:
  explicit Harness(std::span<const uint8_t> data)
      : in_(data),
        make_(in_),
        transport_([this] { return core_->ServerTime(); }),
        core_(std::make_unique<ServerCore>(transport_, clock_, config_, ServerLog())) {}

  void Run() {
    while (!in_.Done()) {
      const uint8_t opcode = in_.Byte();
      const bool queueOnly = opcode & 0x80;
      otherChannel_ = opcode & 0x40;
      Perform(static_cast<Op>((opcode & 0x3f) % static_cast<uint8_t>(Op::Count)));
      if (!queueOnly) Pass();
    }
    Pass();
    ShutDown();
  }

 private:
  static bool Verbose() {
    static const bool verbose = std::getenv("ORVANE_FUZZ_VERBOSE") != nullptr;
    return verbose;
  }

  static Base::Log& ServerLog() {
    static Base::Log log(Base::LogLevel::Off);
    // The server logs an error only when it cannot encode what it meant to send: never acceptable. Every
    // line is one line of valid UTF-8 whatever the clients sent (what they send is escaped).
    static const int watch = log.AddSink([](Base::LogLevel level, const std::string& line) {
      if (Verbose()) std::fprintf(stderr, "  server: %s\n", line.c_str());
      if (level == Base::LogLevel::Error) Fail("server error: " + line);
      CHECK(Text::IsCleanName(line), "a log line with a control character or bytes that are not UTF-8: " +
                                         Text::Escaped(line));
    });
    static_cast<void>(watch);
    return log;
  }

  ClientModel* Slot(size_t i) { return slots_[i].get(); }

  void Perform(Op op) {
    const size_t slot = in_.Choose(kSlots);
    ClientModel* c = Slot(slot);
    if (Verbose()) {
      std::fprintf(stderr, "op %d on slot %zu (input byte %zu)\n", static_cast<int>(op), slot, in_.Position());
    }
    switch (op) {
      case Op::Connect:
      case Op::ConnectAndHello:
        if (c) return;
        ++queued_;
        slots_[slot] = std::make_unique<ClientModel>(transport_.Open(AddressOf(slot)), AddressOf(slot), config_);
        if (op == Op::ConnectAndHello) {
          Send(slot, Msg::Hello{kVersions[in_.Choose(std::size(kVersions))], make_.Name(),
                                slots_[slot]->OwnKey()});
        }
        return;
      case Op::Hangup: {
        if (!c) return;
        ++queued_;
        const uint8_t how = in_.Byte();
        transport_.Hangup(c->id, !(how & 1) ? DisconnectCause::ClientRequest
                                 : how & 2  ? DisconnectCause::SlowConsumer
                                            : DisconnectCause::Timeout);
        Unfollow(slot);
        return;
      }
      case Op::Stale: {
        if (closedIds_.empty()) return;
        ++queued_;
        const ConnectionId id = closedIds_[in_.Choose(closedIds_.size())];
        if (in_.Flag()) {
          transport_.Hangup(id, DisconnectCause::Timeout);
        } else {
          transport_.Deliver(id, Channel::Reliable, {Msg::JoinLobby::kId});
        }
        return;
      }
      case Op::Advance: {
        static constexpr double kSteps[] = {0.001, 0.01, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.5, 30.0};
        clock_.Advance(kSteps[in_.Choose(std::size(kSteps))]);
        return;
      }
      case Op::Flood: {
        if (!c || c->lastPacket.empty()) return;
        // Long enough to pass the request budget and the strike limit at once (Config() keeps both low, so
        // a flood costs a pass little); floods of large packets are short: each costs a full decode.
        const size_t times = std::min<size_t>(2 * (1 + in_.Byte() % 64), c->lastPacket.size() > 1024 ? 8 : 128);
        queued_ += times;
        for (size_t i = 0; i < times; ++i) {
          c->SentAgain();
          transport_.Deliver(c->id, c->lastChannel, c->lastPacket);
        }
        return;
      }
      case Op::Raw: {
        if (!c) return;
        const size_t n = in_.Flag() ? in_.Choose(16) : in_.U16() % (Limits::kMaxMessageBytes + 16);
        std::vector<uint8_t> bytes = in_.Bytes(n);
        SendBytes(slot, otherChannel_ ? Channel::Unreliable : Channel::Reliable, std::move(bytes));
        return;
      }
      case Op::Mutated: {
        if (!c) return;
        auto request = Compose(slot, static_cast<Kind>(in_.Choose(static_cast<size_t>(Kind::Count))));
        if (!request) return;
        auto bytes = MessageCodec::EncodeToBytes(request->message);
        if (!bytes) return;
        Mutate(bytes.Value());
        SendBytes(slot, ChannelFor(request->message), std::move(bytes.Value()));
        return;
      }
      case Op::Request: {
        if (!c) return;
        const auto kind = static_cast<Kind>(in_.Choose(static_cast<size_t>(Kind::Count)));
        if (Verbose()) std::fprintf(stderr, "  request kind %d\n", static_cast<int>(kind));
        auto request = Compose(slot, kind);
        if (!request) return;
        request->bytes = Send(slot, request->message);
        if (request->bytes) requests_.push_back(std::move(*request));
        return;
      }
      case Op::Count: return;
    }
  }

  void Mutate(std::vector<uint8_t>& bytes) {
    const size_t at = bytes.empty() ? 0 : in_.U16() % bytes.size();
    switch (in_.Choose(4)) {
      case 0:
        if (!bytes.empty()) bytes[at] ^= static_cast<uint8_t>(1 + in_.Choose(255));
        break;
      case 1: bytes.resize(at); break;
      case 2: bytes.push_back(in_.Byte()); break;
      default:
        if (!bytes.empty()) bytes[0] = in_.Byte();
        break;
    }
  }

  // --- Requests -----------------------------------------------------------------------------------------

  int32_t Actor(size_t slot) {
    const ClientModel& c = *Slot(slot);
    const size_t pick = in_.Choose(8);
    if (pick == 7 || !c.room) return static_cast<int32_t>(in_.U32());
    if (pick == 6) return c.room->actor;
    auto it = c.room->players.begin();
    std::advance(it, pick % c.room->players.size());
    return it->first;
  }

  int32_t View(size_t slot) {
    const ClientModel& c = *Slot(slot);
    const int32_t actor = c.room ? c.room->actor : 1;
    switch (in_.Choose(8)) {
      case 0: return 1 + in_.Byte();
      case 1: return kMaxSceneViewId;
      case 2:
      case 3:
      case 4:
        if (c.room && !c.room->objects.empty()) {
          auto it = c.room->objects.begin();
          std::advance(it, in_.Byte() % c.room->objects.size());
          return it->first;
        }
        return 1;
      case 5: return actor * kViewIdsPerActor + in_.Byte();
      case 6: return static_cast<int32_t>(in_.U32());
      default: return -static_cast<int32_t>(in_.Byte());
    }
  }

  RpcTarget Target() { return static_cast<RpcTarget>(in_.Choose(static_cast<size_t>(kLastRpcTarget) + 2)); }

  Base::Vec3 Position() { return in_.Flag() ? Base::Vec3{in_.F32(), in_.F32(), in_.F32()} : Base::Vec3{}; }
  Base::Quat Rotation() { return in_.Flag() ? Base::Quat{in_.F32(), in_.F32(), in_.F32(), in_.F32()} : Base::Quat{}; }

  std::optional<Request> Compose(size_t slot, Kind kind) {
    make_.Reset();
    ClientModel& c = *Slot(slot);
    Request r{slot, Msg::JoinLobby{}, Seal::Proper, {}, {}, 0};
    switch (kind) {
      case Kind::Hello: {
        SessionCrypto::PublicKey key{};  // case 2: a low-order point, no session keys come of it
        switch (in_.Choose(4)) {
          case 2: break;
          case 3:
            for (auto& b : key) b = in_.Byte();
            break;
          default: key = c.OwnKey(); break;  // made only when used: a key pair costs many passes
        }
        r.message = Msg::Hello{kVersions[in_.Choose(std::size(kVersions))], make_.Name(), key};
        break;
      }
      case Kind::JoinLobby: break;
      case Kind::JoinRandomRoom: {
        Msg::JoinRandomRoom m;
        if (in_.Flag()) m.expected = make_.Props();
        m.expectedMaxPlayers = in_.Flag() ? in_.Byte() : static_cast<uint8_t>(in_.Choose(4));
        m.nickname = make_.Name();
        m.playerProps = make_.Props();
        r.message = std::move(m);
        break;
      }
      case Kind::CreateRoom: {
        Msg::CreateRoom m;
        m.name = make_.Name();
        m.maxPlayers = in_.Flag() ? in_.Byte() : static_cast<uint8_t>(in_.Choose(4));
        const uint8_t flags = in_.Byte();
        m.visible = !(flags & 1);
        m.open = !(flags & 2);
        m.cleanupOnLeave = flags & 4;
        m.props = make_.Props();
        m.lobbyKeys.resize(in_.Choose(4));
        for (auto& key : m.lobbyKeys) key = make_.Key();
        for (auto* keys : {&m.masterOnlyKeys, &m.selfOnlyPlayerKeys}) {
          keys->resize(flags & 8 ? in_.Choose(4) : 0);
          for (auto& key : *keys) {
            const size_t form = in_.Choose(4);
            key = form == 3 ? "*" : make_.Key() + (form == 2 ? "*" : "");
          }
        }
        m.nickname = make_.Name();
        m.playerProps = make_.Props();
        r.message = std::move(m);
        break;
      }
      case Kind::JoinRoom: {
        std::string name = make_.Name();
        std::string nickname = make_.Name();
        r.message = Msg::JoinRoom{std::move(name), std::move(nickname), make_.Props()};
        break;
      }
      case Kind::LeaveRoom: r.message = Msg::LeaveRoom{}; break;
      case Kind::KickPlayer: r.message = Msg::KickPlayer{Actor(slot)}; break;
      case Kind::SetRoomProps: r.message = Msg::SetRoomProps{make_.Props()}; break;
      case Kind::SetPlayerProps: {
        const int32_t actor = Actor(slot);
        r.message = Msg::SetPlayerProps{actor, make_.Props()};
        break;
      }
      case Kind::SetRoomFlags: {
        const uint8_t flags = in_.Byte();
        r.message = Msg::SetRoomFlags{!(flags & 1), !(flags & 2)};
        break;
      }
      case Kind::Rpc: {
        const int32_t view = View(slot);
        const RpcTarget target = Target();
        std::string method = make_.Name();
        r.message = Msg::Rpc{view, target, std::move(method), make_.Values()};
        break;
      }
      case Kind::SealedRpc: {
        Msg::SealedRpc m;
        m.viewId = View(slot);
        m.target = Target();
        r.sealedMethod = make_.Name();
        r.sealedArgs = make_.Values();
        r.seal = c.KeysReady() ? static_cast<Seal>(in_.Choose(static_cast<size_t>(Seal::Count))) : Seal::Random;
        const auto plain = SealedCall::Encode(r.sealedMethod, r.sealedArgs);
        switch (r.seal) {
          case Seal::Proper: m.sealed = c.keys.Seal(plain, SealedCall::ContextToServer(m.viewId, m.target)); break;
          case Seal::WrongContext: {
            const auto otherView = static_cast<int32_t>(static_cast<uint32_t>(m.viewId) + 1);
            m.sealed = c.keys.Seal(plain, SealedCall::ContextToServer(otherView, m.target));
            break;
          }
          case Seal::Tampered:
            m.sealed = c.keys.Seal(plain, SealedCall::ContextToServer(m.viewId, m.target));
            m.sealed[in_.U16() % m.sealed.size()] ^= static_cast<uint8_t>(1 + in_.Choose(255));
            break;
          case Seal::Random: m.sealed = in_.Bytes(in_.Choose(80)); break;
          case Seal::NotACall: {  // a call with a byte after it: opens, but is not a call
            auto bytes = plain;
            bytes.push_back(in_.Byte());
            m.sealed = c.keys.Seal(bytes, SealedCall::ContextToServer(m.viewId, m.target));
            break;
          }
          case Seal::Count: break;
        }
        if (plain.empty() && r.seal != Seal::Random) return std::nullopt;  // over the limits: not sendable
        r.message = std::move(m);
        break;
      }
      case Kind::Instantiate: {
        Msg::Instantiate m;
        const int32_t actor = c.room ? c.room->actor : 1;
        m.viewId = in_.Flag() ? View(slot) : actor * kViewIdsPerActor + 1 + in_.Byte();
        m.templateName = make_.Name();
        m.position = Position();
        m.rotation = Rotation();
        m.data = make_.Values();
        m.roomOwned = in_.Flag();
        r.message = std::move(m);
        break;
      }
      case Kind::Destroy: r.message = Msg::Destroy{View(slot)}; break;
      case Kind::State: {
        const int32_t view = View(slot);
        const double timestamp = in_.Flag() ? in_.F64() : clock_.Now();
        r.message = Msg::State{view, timestamp, make_.Values()};
        break;
      }
      case Kind::TimeRequest: r.message = Msg::TimeRequest{in_.Flag() ? in_.F64() : clock_.Now()}; break;
      case Kind::LoadLevel: r.message = Msg::LoadLevel{make_.Name()}; break;
      case Kind::Count: return std::nullopt;
    }
    return r;
  }

  Channel ChannelFor(const Msg::ClientMessage& m) const {
    const bool unreliable = std::holds_alternative<Msg::State>(m) != otherChannel_;
    return unreliable ? Channel::Unreliable : Channel::Reliable;
  }

  /// The request's size, or 0 when it is over a limit (a client cannot send it).
  size_t Send(size_t slot, const Msg::ClientMessage& message) {
    auto bytes = MessageCodec::EncodeToBytes(message);
    if (!bytes) return 0;
    const size_t size = bytes.Value().size();
    SendBytes(slot, ChannelFor(message), std::move(bytes.Value()));
    return size;
  }

  void SendBytes(size_t slot, Channel channel, std::vector<uint8_t> bytes) {
    ++queued_;
    ClientModel& c = *Slot(slot);
    c.Sent(channel, bytes);
    transport_.Deliver(c.id, channel, std::move(bytes));
  }

  void Unfollow(size_t slot) {
    closedIds_.push_back(slots_[slot]->id);
    unfollowed_.push_back(slots_[slot]->id);
    slots_[slot].reset();
  }

  // --- A server pass and its checks ---------------------------------------------------------------------

  std::optional<RoomId> RoomOf(const ClientModel& c) const {
    if (!c.room) return std::nullopt;
    return RoomId{c.version, c.room->name};
  }

  void Pass() {
    std::array<std::optional<RoomId>, kSlots> before;
    for (size_t i = 0; i < kSlots; ++i) {
      if (!slots_[i]) continue;
      before[i] = RoomOf(*slots_[i]);
      slots_[i]->step.Clear();
    }
    core_->Service();
    const double now = core_->ServerTime();
    // Past its debt (at most the largest list sent), the list budget refilled enough for one more list.
    fullPass_ = (now - lastPass_) * static_cast<double>(config_.roomListBytesPerSecond) >
                2.0 * static_cast<double>(largestList_);
    lastPass_ = now;
    CHECK(transport_.InboxEmpty(), "the server left transport events unhandled");
    const size_t polled = transport_.TakePolledCount();
    const size_t most = transport_.TakeMostBytesToOne();
    CHECK(most <= (polled + 1) * kMostBytesPerRequest + Room::kMaxBufferBytes,
          std::to_string(most) + " bytes queued to one connection by " + std::to_string(polled) + " requests");
    for (ConnectionId id : unfollowed_) transport_.Forget(id);
    unfollowed_.clear();
    size_t listBytes = 0;
    for (auto& c : slots_) {
      if (!c) continue;
      for (const auto& item : transport_.Take(c->id)) c->Apply(item);
      c->Settle();
      listBytes += c->step.roomListBytes;
      largestList_ = std::max(largestList_, c->step.roomListBytes);
      if (c->room && c->room->createdWith) {
        rules_[*RoomOf(*c)] = WriteRules{c->room->createdWith->first, c->room->createdWith->second};
        c->room->createdWith.reset();
      }
    }
    CheckRoomListRate(now, listBytes);
    if (queued_ == 1 && requests_.size() == 1) CheckAlone(requests_[0], before);
    requests_.clear();
    queued_ = 0;
    for (size_t i = 0; i < kSlots; ++i) {
      if (slots_[i] && slots_[i]->closed) Unfollow(i);
    }
    CheckWorld();
  }

  /// A pass that handled one request from one client: exactly the right clients heard exactly the right thing.
  void CheckAlone(const Request& r, const std::array<std::optional<RoomId>, kSlots>& before) {
    ClientModel* sender = Slot(r.slot);
    if (!sender || sender->closed) return;
    const auto room = sender->room ? RoomOf(*sender) : before[r.slot];
    // Only the sender and its room's members (before or after) hear of a request.
    for (size_t i = 0; i < kSlots; ++i) {
      ClientModel* c = Slot(i);
      if (!c || i == r.slot) continue;
      const bool member = room && (before[i] == room || RoomOf(*c) == room);
      CHECK(member || !c->step.heardNonTimed,
            "client #" + std::to_string(c->id) + " heard of a request from another room");
    }
    if (sender->step.requestsActedOn != 1 || !sender->room || before[r.slot] != RoomOf(*sender)) return;
    const RoomView& view = *sender->room;
    const bool refused = !sender->step.refusals.empty();
    // A request may be refused for size (its event would be too large, the room's state or buffer full)
    // with this code only.
    const bool refusedForSize = refused && sender->step.refusals[0].code == ErrorCode::InvalidArgument;
    std::vector<ClientModel*> others;
    for (size_t i = 0; i < kSlots; ++i) {
      if (Slot(i) && i != r.slot && Slot(i)->room && RoomOf(*Slot(i)) == room) others.push_back(Slot(i));
    }
    const std::string who = "client #" + std::to_string(sender->id);
    if (const auto* m = std::get_if<Msg::Rpc>(&r.message)) {
      // RpcEvent has the sender and the server time where Rpc has the target.
      const bool mayBeRefused = refusedForSize && (m->target == RpcTarget::AllBuffered ||
                                                   r.bytes + 4 + 8 - 1 > Limits::kMaxMessageBytes);
      ExpectCall(*sender, others, refused, mayBeRefused, m->viewId, m->target, m->method, m->args, false, true);
    } else if (const auto* m = std::get_if<Msg::SealedRpc>(&r.message)) {
      const bool proper = r.seal == Seal::Proper;
      CHECK(proper || refused, who + ": a broken sealed call was not refused");
      const bool mayBeRefused = refusedForSize && m->target == RpcTarget::AllBuffered;
      ExpectCall(*sender, others, refused, mayBeRefused, m->viewId, m->target, r.sealedMethod, r.sealedArgs, true,
                 proper);
    } else if (const auto* m = std::get_if<Msg::State>(&r.message)) {
      // StateEvent is State with the sender's actor in front.
      const bool relayed =
          view.ControllerOf(m->viewId) == view.actor && r.bytes + 4 <= Limits::kMaxMessageBytes;
      CHECK(sender->step.states.empty() && !refused, who + " got its own state or a reply to it");
      for (ClientModel* o : others) {
        CHECK(o->step.states.size() == (relayed ? 1u : 0u), "state relayed to the wrong members");
        if (!relayed) continue;
        const auto& s = o->step.states[0];
        CHECK(s.sender == view.actor && s.viewId == m->viewId && Same(s.data, m->data) &&
                  std::memcmp(&s.timestamp, &m->timestamp, sizeof s.timestamp) == 0,
              "state changed on the way");
      }
    } else if (const auto* m = std::get_if<Msg::SetRoomProps>(&r.message)) {
      const bool forbidden = view.master != view.actor && NamesAny(rules_.at(*room).masterOnly, m->props);
      CheckProtection(*sender, forbidden, refusedForSize);
      others.push_back(sender);
      for (ClientModel* o : others) {
        CHECK(o->step.roomProps.size() == (refused ? 0u : 1u), "room properties not relayed to every member once");
        if (refused) continue;
        CHECK(o->step.roomProps[0].by == view.actor && Same(o->step.roomProps[0].props, m->props),
              "room properties changed on the way");
      }
    } else if (const auto* m = std::get_if<Msg::SetPlayerProps>(&r.message)) {
      const bool present = view.players.count(m->actor);
      CHECK(present || refused, who + ": properties of no player taken");
      if (!present) return;
      const bool forbidden = m->actor != view.actor && NamesAny(rules_.at(*room).selfOnly, m->props);
      CheckProtection(*sender, forbidden, refusedForSize);
      others.push_back(sender);
      for (ClientModel* o : others) {
        CHECK(o->step.playerProps.size() == (refused ? 0u : 1u), "player properties not relayed to every member once");
        if (refused) continue;
        const auto& heard = o->step.playerProps[0];
        CHECK(heard.by == view.actor && heard.actor == m->actor && Same(heard.props, m->props),
              "player properties changed on the way");
      }
    } else if (const auto* m = std::get_if<Msg::TimeRequest>(&r.message)) {
      CHECK(sender->step.times.size() == 1 &&
                std::memcmp(&sender->step.times[0].clientTime, &m->clientTime, sizeof m->clientTime) == 0 &&
                sender->step.times[0].serverTime == core_->ServerTime(),
            who + ": time request not answered with its own time and the server's");
    }
  }

  /// A property write is refused as protected exactly when it names a key its writer may not write; any
  /// other refusal is for size.
  void CheckProtection(const ClientModel& sender, bool forbidden, bool refusedForSize) {
    const auto& refusals = sender.step.refusals;
    const std::string who = "client #" + std::to_string(sender.id);
    if (forbidden) {
      CHECK(!refusals.empty() && refusals[0].code == ErrorCode::ProtectedKey, who + ": a protected key was written");
    } else {
      CHECK(refusals.empty() || refusedForSize, who + ": properties it may write were refused");
    }
  }

  void ExpectCall(ClientModel& sender, const std::vector<ClientModel*>& others, bool refused,
                  bool mayBeRefused, int32_t viewId, RpcTarget target, const std::string& method,
                  const ValueArray& args, bool sealed, bool valid) {
    const RoomView& view = *sender.room;
    const bool viewExists = viewId >= 1 && (viewId <= kMaxSceneViewId || view.objects.count(viewId));
    valid = valid && viewExists;
    CHECK(!valid || !refused || mayBeRefused, "client #" + std::to_string(sender.id) + ": a valid call was refused");
    const bool relayed = valid && !refused;
    auto heard = [&](ClientModel& c, size_t expected) {
      CHECK(c.step.calls.size() == expected, "call relayed to the wrong members");
      if (expected == 0) return;
      const auto& call = c.step.calls[0];
      CHECK(call.sender == view.actor && call.viewId == viewId, "call relayed with the wrong sender or view");
      if (!sealed || c.KeysReady()) CHECK(call.method == method && Same(call.args, args), "call changed on the way");
    };
    for (ClientModel* o : others) heard(*o, relayed ? 1 : 0);
    heard(sender, relayed && target == RpcTarget::AllViaServer ? 1 : 0);
  }

  /// What must hold after every pass, whatever was sent.
  void CheckWorld() {
    size_t live = 0;
    std::map<RoomId, std::vector<const ClientModel*>> rooms;
    for (const auto& c : slots_) {
      if (!c) continue;
      CHECK(c->opened, "the server did not take a connect");
      ++live;
      CHECK(c->welcomed || core_->ServerTime() - c->connectedAt <= config_.handshakeTimeout + 1.0,
            "client #" + std::to_string(c->id) + " kept without a Hello past the timeout");
      // Idle ones are looked for once a second.
      CHECK(!c->Unused() || core_->ServerTime() - c->idleSince <= config_.idleTimeout + 1.0 + 1e-9,
            "client #" + std::to_string(c->id) + " kept in no room and no lobby past the idle timeout");
      if (c->room) rooms[*RoomOf(*c)].push_back(c.get());
      CheckRoomList(*c);
    }
    const ServerStats stats = core_->Stats();
    CHECK(stats.connections == live && transport_.Live() == live, "the server keeps connections that are gone");
    CHECK(stats.rooms == rooms.size(), std::to_string(stats.rooms) + " rooms kept for " +
                                           std::to_string(rooms.size()) + " with members");
    for (const auto& [id, members] : rooms) CheckRoom(id, members);
  }

  /// The server's room lists (to everyone, from the start) go out at its rate for lists, beyond its burst and
  /// one list: the last list a pass sends may overdraw the budget by its size.
  void CheckRoomListRate(double now, size_t passBytes) {
    const double rate = static_cast<double>(config_.roomListBytesPerSecond);
    // A window may begin just before this pass.
    lowestListSlack_ = std::min(lowestListSlack_, listBytesSent_ - rate * now);
    listBytesSent_ += static_cast<double>(passBytes);
    const double most = static_cast<double>(config_.roomListBurstBytes + largestList_) + 1.0;
    CHECK(listBytesSent_ - rate * now - lowestListSlack_ <= most,
          "room lists went out faster than the server's rate for them");
  }

  /// A lobby member that asked is queued within one push interval and then waits only for the lists ahead of it
  /// (one per other member at most, the lobbies taken in turn): at most that many passes that come long enough
  /// after the one before for the budget to cover a list. It gets at most one list per pass, and the list shows
  /// the visible rooms of its version as the pass left them, oldest first.
  void CheckRoomList(ClientModel& c) {
    const std::string who = "client #" + std::to_string(c.id);
    const double now = core_->ServerTime();
    if (c.listOwedSince && now > *c.listOwedSince + config_.roomListInterval + 1e-9 && fullPass_) ++c.listOwedPasses;
    CHECK(c.listOwedPasses <= kSlots * std::size(kVersions),
          who + " has waited for its room list longer than the lists ahead of it take");
    CHECK(c.step.roomLists.size() <= 1, who + " got more than one room list in a pass");
    if (c.step.roomLists.empty()) return;
    std::vector<RoomInfo> expected;
    size_t bytes = 3;
    bool allFit = true;
    for (const auto& [id, rules] : rules_) {
      const Room* room = id.first == c.version ? core_->FindRoom(id.first, id.second) : nullptr;
      if (room && room->visible) expected.push_back(room->Listing());
    }
    std::sort(expected.begin(), expected.end(), [&](const RoomInfo& a, const RoomInfo& b) {
      return core_->FindRoom(c.version, a.name)->serial < core_->FindRoom(c.version, b.name)->serial;
    });
    for (const RoomInfo& info : expected) {
      std::vector<uint8_t> props;
      Writer w(props);
      ValueCodec::WriteHashtable(w, info.props);
      bytes += info.name.size() + props.size() + 9;
    }
    allFit = bytes <= Limits::kMaxMessageBytes && expected.size() <= Limits::kMaxListedRooms;
    const auto& got = c.step.roomLists[0].rooms;
    auto next = expected.begin();
    for (const RoomInfo& row : got) {
      next = std::find_if(next, expected.end(), [&](const RoomInfo& e) { return e.name == row.name; });
      CHECK(next != expected.end(), who + " got a room list naming '" + row.name + "', which is not listed so");
      CHECK(row.playerCount == next->playerCount && row.maxPlayers == next->maxPlayers && row.open == next->open &&
                row.visible == next->visible && Same(row.props, next->props),
            who + " got a stale row for room '" + row.name + "'");
      ++next;
    }
    CHECK(!allFit || got.size() == expected.size(), who + " got a room list without every room");
  }

  void CheckRoom(const RoomId& id, const std::vector<const ClientModel*>& members) {
    const std::string name = "room '" + id.second + "' of version '" + id.first + "'";
    const Room* room = core_->FindRoom(id.first, id.second);
    CHECK(room != nullptr, name + " is gone while clients are in it");
    CHECK(room->version == id.first && room->name == id.second, name + " is filed under another name");
    CHECK(room->members.size() == members.size(), name + " has members that are not in it");
    CHECK(room->maxPlayers == 0 || room->members.size() <= room->maxPlayers, name + " is over its maximum");
    CHECK(!room->members.empty() && room->master == room->members.begin()->first,
          name + ": the master is not the longest-standing member");
    for (const ClientModel* c : members) {
      const RoomView& view = *c->room;
      const std::string who = name + ", client #" + std::to_string(c->id);
      auto member = room->members.find(view.actor);
      CHECK(member != room->members.end() && member->second.connection == c->id, who + " is not its member");
      CHECK(view.master == room->master, who + " sees another master");
      CHECK(view.open == room->open && view.visible == room->visible && view.maxPlayers == room->maxPlayers,
            who + " sees other flags");
      CHECK(view.level == room->level, who + " sees another level");
      CHECK(Same(view.props, room->props), who + " sees other room properties");
      CHECK(view.players.size() == room->members.size(), who + " sees other players");
      for (const auto& [actor, m] : room->members) {
        auto p = view.players.find(actor);
        CHECK(p != view.players.end() && p->second.nickname == m.info.nickname && Same(p->second.props, m.info.props),
              who + " sees actor " + std::to_string(actor) + " otherwise");
      }
      CHECK(view.objects.size() == room->objects.size(), who + " sees other objects");
      for (const auto& [viewId, o] : room->objects) {
        auto v = view.objects.find(viewId);
        CHECK(v != view.objects.end() && v->second.owner == o.owner && v->second.creator == o.creator &&
                  v->second.roomOwned == o.roomOwned && v->second.templateName == o.templateName,
              who + " sees object " + std::to_string(viewId) + " otherwise");
      }
    }
    std::set<int32_t> instantiations;
    for (const auto& [viewId, o] : room->objects) {
      CHECK(viewId == o.viewId && viewId > kMaxSceneViewId && viewId / kViewIdsPerActor == o.creator,
            name + ": object " + std::to_string(viewId) + " outside its creator's ids");
      CHECK(o.owner == 0 || room->members.count(o.owner), name + ": object owned by a player who left");
      CHECK(!o.roomOwned || o.owner == 0, name + ": room object with an owner");
    }
    CHECK(room->buffer.size() <= Room::kMaxBufferEntries && room->BufferBytes() <= Room::kMaxBufferBytes,
          name + ": buffer past its bounds");
    size_t bufferBytes = 0;
    for (const auto& entry : room->buffer) {
      bufferBytes += entry.bytes;
      if (const auto* object = std::get_if<int32_t>(&entry.what)) {
        CHECK(room->objects.count(*object) && instantiations.insert(*object).second,
              name + ": buffered instantiation of a missing or repeated object");
      } else {
        const int32_t viewId = std::get<Room::BufferedCall>(entry.what).viewId;
        CHECK(viewId >= 1 && (viewId <= kMaxSceneViewId || room->objects.count(viewId)),
              name + ": buffered call for a missing object");
      }
    }
    CHECK(instantiations.size() == room->objects.size(), name + ": object without its buffered instantiation");
    CHECK(bufferBytes == room->BufferBytes(), name + ": buffer size miscounted");
  }

  void ShutDown() {
    core_->Shutdown();
    for (auto& c : slots_) {
      if (!c) continue;
      for (const auto& item : transport_.Take(c->id)) c->Apply(item);
      CHECK(c->closed && c->closeCause == DisconnectCause::ServerShutdown, "a client was not told of the shutdown");
    }
    const ServerStats stats = core_->Stats();
    CHECK(stats.connections == 0 && stats.rooms == 0 && transport_.Live() == 0, "state left after shutdown");
  }

  ScriptInput in_;
  ValueMaker make_;
  Base::ManualClock clock_;
  ServerConfig config_ = Config();
  ScriptTransport transport_;
  std::unique_ptr<ServerCore> core_;
  std::array<std::unique_ptr<ClientModel>, kSlots> slots_;
  std::vector<ConnectionId> closedIds_;
  std::vector<ConnectionId> unfollowed_;
  std::vector<Request> requests_;  ///< well-formed requests sent since the last pass
  std::map<RoomId, WriteRules> rules_;  ///< as their creators asked, the latest room of each name
  size_t queued_ = 0;  ///< transport events queued since the last pass
  double lastPass_ = 0;
  bool fullPass_ = false;  ///< the list budget refilled by at least one list since the pass before
  size_t largestList_ = 0;  ///< bytes of the largest room list sent so far
  double listBytesSent_ = 0;
  double lowestListSlack_ = 0;  ///< the least of (list bytes sent before a pass - rate × its time)
  bool otherChannel_ = false;
};

}  // namespace
}  // namespace ServerFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!ServerFuzz::randomInstalled) std::abort();
  ServerFuzz::rngState = size;
  ServerFuzz::Harness(std::span<const uint8_t>(data, size)).Run();
  return 0;
}
