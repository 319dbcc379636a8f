/*
 * Puts sends and disconnects into the simulated network as client-bound packets, and Poll hands
 * out the events pushed to it, oldest first.
 */
#include "net/transport/LoopbackServerTransport.h"

#include "net/transport/LoopbackNetwork.h"

namespace Net {

void LoopbackServerTransport::Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) {
  network_.Enqueue(peer, false, LoopbackNetwork::Kind::Data, channel, bytes);
}

void LoopbackServerTransport::Disconnect(ConnectionId peer) {
  // On the reliable channel, so the close stays behind reliable data sent earlier.
  network_.Enqueue(peer, false, LoopbackNetwork::Kind::Close, Channel::Reliable, {});
}

bool LoopbackServerTransport::Poll(TransportEvent& event) {
  if (inbox_.empty()) return false;
  event = std::move(inbox_.front());
  inbox_.pop_front();
  return true;
}

}  // namespace Net
