#pragma once

#include <deque>

#include "net/transport/Transport.h"

namespace Net {

class LoopbackNetwork;

/// The server end of every loopback link; connection ids are the links' ids.
class LoopbackServerTransport final : public Transport {
 public:
  explicit LoopbackServerTransport(LoopbackNetwork& network) : network_(network) {}

  void Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) override;
  void Disconnect(ConnectionId peer) override;
  bool Poll(TransportEvent& event) override;

  /// Called by the network.
  void Push(TransportEvent event) { inbox_.push_back(std::move(event)); }

 private:
  LoopbackNetwork& network_;
  std::deque<TransportEvent> inbox_;
};

}  // namespace Net
