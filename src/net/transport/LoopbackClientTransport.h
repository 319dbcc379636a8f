#pragma once

#include <deque>

#include "net/transport/Transport.h"

namespace Net {

class LoopbackNetwork;

/// The client end of one loopback link (made by LoopbackNetwork::ClientFactory()).
class LoopbackClientTransport final : public Transport {
 public:
  /// A link from `address` (0: one of its own).
  explicit LoopbackClientTransport(LoopbackNetwork& network, uint32_t address = 0);
  ~LoopbackClientTransport() override;

  void Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) override;
  void Disconnect(ConnectionId peer) override;
  bool Poll(TransportEvent& event) override;

  /// The link's id, as the network's packet hook and CutLink name it.
  ConnectionId link() const { return link_; }
  /// Called by the network.
  void Push(TransportEvent event) { inbox_.push_back(std::move(event)); }
  void DropInbox() { inbox_.clear(); }
  void Detach() { network_ = nullptr; }

 private:
  LoopbackNetwork* network_;
  ConnectionId link_;
  bool closed_ = false;
  std::deque<TransportEvent> inbox_;
};

}  // namespace Net
