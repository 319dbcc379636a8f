#include "RelayLoad.h"

#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "LoadDriver.h"
#include "net/client/RoomClient.h"
#include "net/transport/EnetLibrary.h"

namespace Bench {

using namespace Net;

namespace {

/// A RoomClient's transport on one peer of its thread's shared host. Events are pushed by the thread;
/// sends are queued on the peer and go out with the thread's flush at the end of the pass.
class PooledTransport final : public Transport {
 public:
  PooledTransport(ENetHost* host, const ENetAddress& server, void* owner)
      : peer_(enet_host_connect(host, &server, 2, 0)) {
    if (peer_) {
      peer_->data = owner;
    } else {
      // With no peer there will be no ENet event, so the failure is queued here for Poll to
      // report.
      events_.push_back({TransportEvent::Kind::Disconnected, kServerPeer, Channel::Reliable, {},
                         DisconnectCause::ConnectFailed});
    }
  }
  ~PooledTransport() override {
    if (peer_) {
      // Clearing data first makes the thread's event loop skip this peer, whose owner is going
      // away.
      peer_->data = nullptr;
      enet_peer_disconnect_now(peer_, kEnetCloseCode);
    }
  }

  void Send(ConnectionId, Channel channel, std::span<const uint8_t> bytes) override {
    if (!peer_ || !connected_) return;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet takes the packet over only when the send succeeds; otherwise it still has to be
    // destroyed here.
    if (enet_peer_send(peer_, static_cast<uint8_t>(channel), packet) != 0) enet_packet_destroy(packet);
  }
  void Disconnect(ConnectionId) override {
    if (!peer_) return;
    peer_->data = nullptr;
    // Lets packets already queued go out before the peer closes, unlike the destructor's immediate
    // disconnect. Dropping the pointer then turns later sends into no-ops.
    enet_peer_disconnect_later(peer_, kEnetCloseCode);
    peer_ = nullptr;
  }
  bool Poll(TransportEvent& event) override {
    if (events_.empty()) return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
  }

  void Deliver(const ENetEvent& e) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        events_.push_back({TransportEvent::Kind::Connected, kServerPeer, Channel::Reliable, {}, DisconnectCause::None});
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        // The bytes are copied because the load thread destroys the packet as soon as OnEvent
        // returns.
        events_.push_back({TransportEvent::Kind::Received, kServerPeer,
                           e.channelID == 0 ? Channel::Reliable : Channel::Unreliable,
                           std::vector<uint8_t>(e.packet->data, e.packet->data + e.packet->dataLength),
                           DisconnectCause::None});
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        events_.push_back({TransportEvent::Kind::Disconnected, kServerPeer, Channel::Reliable, {},
                           connected_ ? DisconnectCause::Timeout : DisconnectCause::ConnectFailed});
        // ENet resets the peer after this event and may reuse its slot, so the pointer must not be
        // used again.
        peer_ = nullptr;
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }

 private:
  ENetPeer* peer_;
  bool connected_ = false;
  std::deque<TransportEvent> events_;
};

/// Shared by the clients of one run: which rooms exist yet (joiners wait for their creator).
struct Rooms {
  // Sized once and never resized, since atomics cannot be moved.
  std::vector<std::atomic<bool>> ready;
  explicit Rooms(size_t n) : ready(n) {}
};

class RelayClient final : public LoadClient, public RoomClientListener {
 public:
  // With 8 per room, index 16 creates room 2 and indices 17 to 23 join it.
  RelayClient(LoadContext& ctx, Rooms& rooms, int index, LoadResult& result)
      : ctx_(ctx),
        rooms_(rooms),
        result_(result),
        index_(index),
        room_(static_cast<size_t>(index / ctx.plan.perRoom)),
        creator_(index % ctx.plan.perRoom == 0) {}

  void Start(ENetHost* host, const ENetAddress& server) override {
    client_ = std::make_unique<RoomClient>(
        [this, host, server]() -> std::unique_ptr<Transport> {
          // The load thread casts the peer's void pointer straight back to LoadClient, so with two
          // base classes it must be stored as exactly that type.
          auto t = std::make_unique<PooledTransport>(host, server, static_cast<LoadClient*>(this));
          // Borrowed: the RoomClient owns the transport, and this pointer only lets OnEvent reach
          // it.
          transport_ = t.get();
          return t;
        },
        ctx_.clock);
    client_->SetListener(this);
    client_->SetLocalName("bench" + std::to_string(index_));
    client_->Connect("bench");
  }

  void OnEvent(const ENetEvent& event) override {
    transport_->Deliver(event);
    client_->Service();  // at once, so a delivery is stamped when it arrives, not when its turn comes
  }

  double Step() override {
    constexpr double kIdle = std::numeric_limits<double>::infinity();
    if (!client_) return kIdle;
    client_->Service();  // time exchanges
    switch (phase_) {
      case Phase::Connecting: {
        if (!client_->IsConnected()) return kIdle;
        const std::string name = "bench-" + std::to_string(room_);
        if (creator_) {
          RoomOptions options;
          options.maxPlayers = static_cast<uint8_t>(ctx_.plan.perRoom);
          client_->CreateRoom(name, options);
        } else if (rooms_.ready[room_]) {
          client_->JoinRoom(name);
        } else {
          // The phase stays Connecting, so the next pass checks the room again.
          return kIdle;
        }
        phase_ = Phase::Joining;
        return kIdle;
      }
      case Phase::Joining:
        if (!client_->InRoom()) return kIdle;
        if (creator_) rooms_.ready[room_] = true;
        view_ = client_->Instantiate("Player", {}, {}, {});
        phase_ = Phase::Ready;
        // Happens once per client, as the phase never goes back; RunLoad waits for this count to
        // reach the total before setting go.
        ++ctx_.ready;
        return kIdle;
      case Phase::Ready:
        if (!ctx_.go) return kIdle;
        // Spreads first sends over one period so clients don't fire together: at 24 states per
        // second, index 6 starts 6/24 of 41.7 ms, about 10.4 ms, late.
        nextState_ = ctx_.clock.Now() + static_cast<double>(index_ % 24) / 24.0 / ctx_.plan.statesPerSecond;
        nextCall_ = ctx_.clock.Now() + static_cast<double>(index_ % 10) / 10.0 / ctx_.plan.callsPerSecond;
        phase_ = Phase::Streaming;
        [[fallthrough]];
      case Phase::Streaming: {
                double now = ctx_.clock.Now();
        if (now >= nextState_) {
          // Stepping from the due time, not from now, keeps the average rate despite late passes.
          // The second bound limits catching up: after a one-second stall at 24 per second, only
          // two more packets follow on the next passes, not the whole backlog.
          nextState_ = std::max(nextState_ + 1.0 / ctx_.plan.statesPerSecond, now - 1.0 / ctx_.plan.statesPerSecond);
          client_->SendState(view_, SampleState(now));
          CountSent(ctx_, result_);
          // Read again so the call's stamp leaves out the time spent sending the state.
          now = ctx_.clock.Now();
        }
        if (now >= nextCall_) {
          nextCall_ = std::max(nextCall_ + 1.0 / ctx_.plan.callsPerSecond, now - 1.0 / ctx_.plan.callsPerSecond);
          client_->Rpc(view_, "Shoot", RpcTarget::Others, SampleCall(now));
          CountSent(ctx_, result_);
        }
        // The load thread sleeps no longer than until the earliest of these times among its
        // clients.
        return std::min(nextState_, nextCall_);
      }
    }
    return kIdle;
  }

  bool Ready() const override { return phase_ == Phase::Ready || phase_ == Phase::Streaming; }

  void OnState(int32_t, const ValueArray& data, const StateInfo&) override { Count(data); }
  void OnRpc(int32_t, const std::string&, const ValueArray& args, const RpcInfo&) override { Count(args); }

 private:
  enum class Phase { Connecting, Joining, Ready, Streaming };

  void Count(const ValueArray& values) {
    if (values.empty()) return;
    // Sender and receiver share the run's clock, so the stamp can be subtracted directly. The
    // delivery counts for the receiving client's thread.
    if (const double* sentAt = values.back().Get<double>()) CountDelivery(ctx_, result_, *sentAt);
  }

  LoadContext& ctx_;
  Rooms& rooms_;
  LoadResult& result_;
  int index_;
  size_t room_;
  bool creator_;
  std::unique_ptr<RoomClient> client_;
  PooledTransport* transport_ = nullptr;
  Phase phase_ = Phase::Connecting;
  int32_t view_ = 0;
  double nextState_ = 0;
  double nextCall_ = 0;
};

}  // namespace

ValueArray SampleState(double sentAt) {
  return {Value(Base::Vec3{12.5f, 3.25f, 0}), Value(Base::Vec3{4.0f, -1.5f, 0}), Value(Base::Vec2{0.7f, 0.7f}),
          Value(int32_t{87}), Value(true), Value(sentAt)};
}

ValueArray SampleCall(double sentAt) {
  return {Value(Base::Vec3{20, 4, 0}), Value(Base::Vec2{12.5f, 3.25f}), Value(sentAt)};
}

// The context and rooms live on this stack frame and clients hold references to them; RunLoad
// joins its threads and destroys the clients before it returns.
LoadResult RunRelayLoad(const LoadPlan& plan, uint16_t port) {
  LoadContext ctx(plan);
  Rooms rooms(static_cast<size_t>(plan.rooms));
  return RunLoad(ctx, port, [&](int index, LoadResult& result) -> std::unique_ptr<LoadClient> {
    return std::make_unique<RelayClient>(ctx, rooms, index, result);
  });
}

}  // namespace Bench
