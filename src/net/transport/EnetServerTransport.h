#pragma once
// The server side of ENet over UDP: channel 0 reliable ordered, channel 1 unreliable and unsequenced.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Result.h"
#include "net/transport/ServerTransport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace Net {

/// What a server host holds each of its peers to.
struct EnetPeerLimits {
  double timeout = kDefaultPeerTimeout;  ///< seconds a peer may leave a reliable packet unacknowledged
  /// Bytes queued to a peer (waiting, or sent and unacknowledged) before it is dropped as a slow consumer,
  /// which frees its queue at once and reports it Disconnected with DisconnectCause::SlowConsumer (0: no bound).
  size_t maxQueuedBytes = 0;
};

class EnetServerTransport final : public ServerTransport {
 public:
  using Group = std::vector<std::unique_ptr<EnetServerTransport>>;

  /// Binds `bindAddress`:`port` (port 0: any free port) for up to `maxPeers` clients (ENet allows 4095).
  static Base::Result<std::unique_ptr<EnetServerTransport>, std::string> Open(const std::string& bindAddress,
                                                                             uint16_t port, size_t maxPeers,
                                                                             EnetPeerLimits limits = {});
  /// `count` hosts on one UDP port, each for up to `maxPeers` clients. The first binds the port alone, so
  /// a port held by anyone else is refused; the others join it with SO_REUSEPORT, and the kernel keeps
  /// each client's address on one of them. Connection ids are unique across the group. Each host may then
  /// be used by a thread of its own.
  static Base::Result<Group, std::string> OpenGroup(const std::string& bindAddress, uint16_t port, size_t maxPeers,
                                                    size_t count, EnetPeerLimits limits = {});
  ~EnetServerTransport() override;

  uint16_t Port() const override;
  /// The UDP socket, for a caller that waits on it along with other descriptors.
  int Socket() const;

  void Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) override;
  void SendToMany(std::span<const ConnectionId> peers, Channel channel, std::span<const uint8_t> bytes) override;
  void Disconnect(ConnectionId peer) override;
  bool Poll(TransportEvent& event) override;

  void Wait(uint32_t milliseconds) override;
  void Flush() override;
  void DisconnectAllNow() override;
  /// ENet peers not yet fully disconnected (connecting, connected or saying goodbye).
  size_t LivePeers() const override;

 private:
  struct Peer {
    _ENetPeer* peer;
    size_t queuedAtMost;  ///< bytes queued to it when last measured, plus what was queued since
  };

  EnetServerTransport(_ENetHost* host, std::shared_ptr<std::atomic<ConnectionId>> ids, EnetPeerLimits limits);
  /// Narrows the peer slots ENet walks to those in use plus spares (ENet walks all of them per send pass).
  void FitPeerWindow();
  /// Turns an ENet event into a transport event; false for events with nothing to report.
  bool Convert(const _ENetEvent& in, TransportEvent& out);
  /// Counts `bytes` just queued to `peer`; true when its queue is over the bound (then measured, not estimated).
  bool OverBound(Peer& peer, size_t bytes);
  /// Drops a peer over the bound: its queue is freed now and Poll() reports the drop.
  void DropSlowConsumer(ConnectionId id);

  _ENetHost* host_;
  size_t peerSlots_;  ///< slots allocated (host->peerCount shows ENet only a window of them)
  EnetPeerLimits limits_;
  std::unordered_map<ConnectionId, Peer> peers_;
  std::vector<ConnectionId> overBound_;  ///< scratch of SendToMany
  std::shared_ptr<std::atomic<ConnectionId>> nextId_;  ///< shared by the hosts of a group
  std::deque<TransportEvent> pending_;
};

}  // namespace Net
