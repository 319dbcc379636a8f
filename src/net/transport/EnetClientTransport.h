#pragma once
// The client side of ENet over UDP: one host with one peer, the server. Channel 0 is reliable ordered;
// state on channel 1 is sent unsequenced (its receivers order each object's stream by itself).

#include <deque>
#include <string>

#include "net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace Net {

class EnetClientTransport final : public Transport {
 public:
  /// Starts connecting to `host`:`port` (an IPv4 address or a host name). The server counts as gone (and a
  /// connection attempt as failed) once a reliable packet or keep-alive has gone unacknowledged for
  /// `peerTimeout` seconds.
  EnetClientTransport(const std::string& host, uint16_t port, double peerTimeout = kDefaultPeerTimeout);
  ~EnetClientTransport() override;

  /// A factory for RoomClient.
  static TransportFactory Factory(std::string host, uint16_t port, double peerTimeout = kDefaultPeerTimeout);
  /// Splits "HOST:PORT"; false for a missing host or a port outside 1..65535.
  static bool ParseAddress(const std::string& address, std::string& host, uint16_t& port);

  /// Sends at once (the client sends little, and waiting for the next Poll would add a frame of delay).
  void Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) override;
  void Disconnect(ConnectionId peer) override;
  bool Poll(TransportEvent& event) override;

 private:
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  std::deque<TransportEvent> pending_;
};

}  // namespace Net
