#pragma once
// One packet interface for both ends: the server side has many peers, a client side one (kServerPeer).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "net/wire/Protocol.h"

namespace Net {

using ConnectionId = uint32_t;
/// The only peer of a client-side transport.
inline constexpr ConnectionId kServerPeer = 0;
/// Seconds either end lets a reliable packet (or keep-alive) go unacknowledged before it counts the other
/// end as gone: a crashed or unplugged peer is noticed within this, plus at most half a second.
inline constexpr double kDefaultPeerTimeout = 4.0;

struct TransportEvent {
  enum class Kind { Connected, Received, Disconnected };
  Kind kind = Kind::Received;
  ConnectionId peer = 0;
  Channel channel = Channel::Reliable;
  std::vector<uint8_t> data;                          ///< Received only
  DisconnectCause cause = DisconnectCause::None;      ///< Disconnected only
  uint32_t address = 0;  ///< Connected, server side: the peer's IPv4 address in host order (0: unknown)
};

class Transport {
 public:
  virtual ~Transport() = default;
  /// Queues one packet to `peer`; reliable ordered on Channel::Reliable, unsequenced on Channel::Unreliable.
  /// Packets to an unknown or closed peer are dropped.
  virtual void Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) = 0;
  /// Queues the same packet to several peers (a transport may share one buffer among them).
  virtual void SendToMany(std::span<const ConnectionId> peers, Channel channel, std::span<const uint8_t> bytes) {
    for (ConnectionId peer : peers) Send(peer, channel, bytes);
  }
  /// Ends the connection to `peer` once the packets already queued to it are delivered. No Disconnected
  /// event is raised on this side for a disconnect it asked for.
  virtual void Disconnect(ConnectionId peer) = 0;
  /// Takes the next event if there is one; never blocks.
  virtual bool Poll(TransportEvent& event) = 0;
};

/// Makes a client-side transport that starts connecting at once; its first event is Connected, or
/// Disconnected with DisconnectCause::ConnectFailed. RoomClient calls it once per Connect().
using TransportFactory = std::function<std::unique_ptr<Transport>()>;

}  // namespace Net
