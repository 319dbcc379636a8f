#include "EchoLoad.h"

#include <cstring>
#include <limits>
#include <vector>

#include "LoadDriver.h"

namespace Bench {

namespace {

/// A bare ENet client: connects, then sends stamped packets of the relay's sizes at the relay's rates.
class EchoClient final : public LoadClient {
 public:
  EchoClient(LoadContext& ctx, int index, LoadResult& result, size_t stateBytes, size_t callBytes)
      : ctx_(ctx),
        result_(result),
        index_(index),
        state_(std::max(stateBytes, sizeof(double))),
        call_(std::max(callBytes, sizeof(double))) {}
  ~EchoClient() override {
    if (peer_) {
      peer_->data = nullptr;
      enet_peer_disconnect_now(peer_, 0);
    }
  }

  void Start(ENetHost* host, const ENetAddress& server) override {
    peer_ = enet_host_connect(host, &server, 2, 0);
    if (peer_) peer_->data = static_cast<LoadClient*>(this);
  }

  void OnEvent(const ENetEvent& e) override {
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
      connected_ = true;
      ++ctx_.ready;
    } else if (e.type == ENET_EVENT_TYPE_RECEIVE && e.packet->dataLength >= sizeof(double)) {
      double sentAt = 0;
      std::memcpy(&sentAt, e.packet->data, sizeof sentAt);
      CountDelivery(ctx_, result_, sentAt);
    } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
      peer_ = nullptr;
    }
  }

  double Step() override {
    if (!connected_ || !peer_ || !ctx_.go) return std::numeric_limits<double>::infinity();
    double now = ctx_.clock.Now();
    if (!streaming_) {
      streaming_ = true;
      nextState_ = now + static_cast<double>(index_ % 24) / 24.0 / ctx_.plan.statesPerSecond;
      nextCall_ = now + static_cast<double>(index_ % 10) / 10.0 / ctx_.plan.callsPerSecond;
    }
        if (now >= nextState_) {
      nextState_ = std::max(nextState_ + 1.0 / ctx_.plan.statesPerSecond, now - 1.0 / ctx_.plan.statesPerSecond);
      Send(state_, 1, 0, now);
      CountSent(ctx_, result_);
      now = ctx_.clock.Now();
    }
    if (now >= nextCall_) {
      nextCall_ = std::max(nextCall_ + 1.0 / ctx_.plan.callsPerSecond, now - 1.0 / ctx_.plan.callsPerSecond);
      Send(call_, 0, ENET_PACKET_FLAG_RELIABLE, now);
      CountSent(ctx_, result_);
    }
    return std::min(nextState_, nextCall_);
  }

  bool Ready() const override { return connected_; }

 private:
  void Send(std::vector<uint8_t>& payload, uint8_t channel, uint32_t flags, double now) {
    std::memcpy(payload.data(), &now, sizeof now);
    ENetPacket* packet = enet_packet_create(payload.data(), payload.size(), flags);
    if (enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
  }

  LoadContext& ctx_;
  LoadResult& result_;
  int index_;
  std::vector<uint8_t> state_, call_;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  bool streaming_ = false;
  double nextState_ = 0;
  double nextCall_ = 0;
};

}  // namespace

LoadResult RunEchoLoad(const LoadPlan& plan, uint16_t port, size_t stateBytes, size_t callBytes) {
  LoadContext ctx(plan);
  return RunLoad(ctx, port, [&](int index, LoadResult& result) -> std::unique_ptr<LoadClient> {
    return std::make_unique<EchoClient>(ctx, index, result, stateBytes, callBytes);
  });
}

}  // namespace Bench
