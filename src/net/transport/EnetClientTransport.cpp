/*
 * Runs one outgoing ENet connection to a server and turns ENet's events into transport events. The
 * constructor only starts the handshake; Poll is what receives and moves it on, so the owner must
 * keep calling it, and sends are discarded until Poll has reported Connected. A null peer_ means
 * there is no connection to use any more, and Send, Disconnect and Poll all check it before they
 * touch host_.
 */
#include "net/transport/EnetClientTransport.h"

#include <enet/enet.h>

#include <charconv>

#include "net/transport/EnetLibrary.h"

namespace Net {

EnetClientTransport::EnetClientTransport(const std::string& host, uint16_t port, double peerTimeout) {
  ENetAddress address{};
  address.port = port;
  if (EnsureEnetInitialized() && enet_address_set_host(&address, host.c_str()) == 0) {
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (host_) peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
    if (peer_) SetEnetPeerTimeout(peer_, peerTimeout);
  }
  // Any failed step above leaves peer_ null; the failure is queued so that the caller learns of it
  // from Poll, like a later disconnect.
  if (!peer_) {
    pending_.push_back(TransportEvent{TransportEvent::Kind::Disconnected, kServerPeer, Channel::Reliable, {},
                                      DisconnectCause::ConnectFailed});
  }
}

EnetClientTransport::~EnetClientTransport() {
  if (peer_) {
    // Does not wait for an acknowledgement, because the host that would receive it is destroyed
    // next.
    enet_peer_disconnect_now(peer_, kEnetCloseCode);
    enet_host_flush(host_);
  }
  if (host_) enet_host_destroy(host_);
}

TransportFactory EnetClientTransport::Factory(std::string host, uint16_t port, double peerTimeout) {
  // The lambda holds its own copy of the host name, and each call starts a new connection attempt.
  return [host = std::move(host), port, peerTimeout]() -> std::unique_ptr<Transport> {
    return std::make_unique<EnetClientTransport>(host, port, peerTimeout);
  };
}

bool EnetClientTransport::ParseAddress(const std::string& address, std::string& host, uint16_t& port) {
  const size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const char* first = address.data() + colon + 1;
  const char* last = address.data() + address.size();
  unsigned value = 0;
  const auto [end, status] = std::from_chars(first, last, value);
  // `end != last` rejects trailing text, as in "host:80x", and the outputs are written only after
  // every check has passed.
  if (status != std::errc() || end != last || first == last || value < 1 || value > 65535) return false;
  host = address.substr(0, colon);
  port = static_cast<uint16_t>(value);
  return true;
}

void EnetClientTransport::Send(ConnectionId, Channel channel, std::span<const uint8_t> bytes) {
  if (!peer_ || !connected_) return;
  // State goes unsequenced: ENet sequences a whole channel, so a newer packet of one object would drop an
  // overtaken packet of another; the receivers order each object's stream themselves.
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                          channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE
                                                                       : ENET_PACKET_FLAG_UNSEQUENCED);
  // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
  // free.
  if (enet_peer_send(peer_, static_cast<uint8_t>(channel), packet) != 0) enet_packet_destroy(packet);
  enet_host_flush(host_);
}

void EnetClientTransport::Disconnect(ConnectionId) {
  if (!peer_) return;
  enet_peer_disconnect(peer_, kEnetCloseCode);
  enet_host_flush(host_);
  // The reset drops the peer without waiting for the server's answer, so no Disconnected event
  // follows; the flush before it gets the notice out first.
  enet_peer_reset(peer_);
  peer_ = nullptr;
}

bool EnetClientTransport::Poll(TransportEvent& event) {
  if (!pending_.empty()) {
    event = std::move(pending_.front());
    pending_.pop_front();
    return true;
  }
  if (!peer_) return false;
  ENetEvent raw;
  while (peer_ && enet_host_service(host_, &raw, 0) > 0) {
    switch (raw.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        event = TransportEvent{TransportEvent::Kind::Connected, kServerPeer, Channel::Reliable, {},
                               DisconnectCause::None};
        return true;
      case ENET_EVENT_TYPE_RECEIVE:
        event = TransportEvent{TransportEvent::Kind::Received, kServerPeer,
                               raw.channelID == 0 ? Channel::Reliable : Channel::Unreliable,
                               std::vector<uint8_t>(raw.packet->data, raw.packet->data + raw.packet->dataLength),
                               DisconnectCause::None};
        enet_packet_destroy(raw.packet);
        return true;
      case ENET_EVENT_TYPE_DISCONNECT:
        // Before the connection was made, any disconnect is a failed attempt. Afterwards the
        // server's code decides, and a code that is neither of the two known ones, such as the 0
        // of an ENet timeout, counts as Timeout.
        event = TransportEvent{TransportEvent::Kind::Disconnected, kServerPeer, Channel::Reliable, {},
                               !connected_                         ? DisconnectCause::ConnectFailed
                               : raw.data == kEnetCloseCode        ? DisconnectCause::None
                               : raw.data == kEnetSlowConsumerCode ? DisconnectCause::SlowConsumer
                                                                   : DisconnectCause::Timeout};
        peer_ = nullptr;
        return true;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
  return false;
}

}  // namespace Net
