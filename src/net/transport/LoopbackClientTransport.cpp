/*
 * Passes what the client sends to the network's queue and keeps what the network pushes in an
 * inbox until Poll. Once detached it sends nothing, but the inbox can still be read.
 */
#include "net/transport/LoopbackClientTransport.h"

#include "net/transport/LoopbackNetwork.h"

namespace Net {

LoopbackClientTransport::LoopbackClientTransport(LoopbackNetwork& network, uint32_t address)
    : network_(&network), link_(network.OpenLink(this, address)) {}

LoopbackClientTransport::~LoopbackClientTransport() {
  Disconnect(kServerPeer);
  if (network_) network_->ClientGone(link_);
}

void LoopbackClientTransport::Send(ConnectionId, Channel channel, std::span<const uint8_t> bytes) {
  if (network_ && !closed_) network_->Enqueue(link_, true, LoopbackNetwork::Kind::Data, channel, bytes);
}

void LoopbackClientTransport::Disconnect(ConnectionId) {
  if (network_ && !closed_) network_->Enqueue(link_, true, LoopbackNetwork::Kind::Close, Channel::Reliable, {});
  closed_ = true;
}

bool LoopbackClientTransport::Poll(TransportEvent& event) {
  if (inbox_.empty()) return false;
  event = std::move(inbox_.front());
  inbox_.pop_front();
  // Data leaves the link's queue count only when read, so a client that stops polling can exceed
  // the bound.
  if (network_ && event.kind == TransportEvent::Kind::Received) network_->Consumed(link_, event.data.size());
  return true;
}

}  // namespace Net
