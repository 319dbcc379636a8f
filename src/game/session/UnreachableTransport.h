#pragma once
// The transport of a session that was given none: every connection attempt fails at once.
#include "net/transport/Transport.h"

namespace Orvane {

class UnreachableTransport final : public Net::Transport {
 public:
  void Send(Net::ConnectionId, Net::Channel, std::span<const uint8_t>) override {}
  void Disconnect(Net::ConnectionId) override {}
  bool Poll(Net::TransportEvent& event) override;

 private:
  bool reported_ = false;
};

}  // namespace Orvane
