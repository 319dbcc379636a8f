#pragma once
// The server side of ENet over UDP: channel 0 reliable ordered, channel 1 unreliable sequenced.

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "net/Result.h"
#include "net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace Net {

class EnetServerTransport final : public Transport {
 public:
  /// Binds `bindAddress`:`port` (port 0: any free port) for up to `maxPeers` clients (ENet allows 4095).
  static Result<std::unique_ptr<EnetServerTransport>, std::string> Open(const std::string& bindAddress, uint16_t port,
                                                                       size_t maxPeers);
  ~EnetServerTransport() override;

  /// The bound UDP port.
  uint16_t Port() const;

  void Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) override;
  void SendToMany(std::span<const ConnectionId> peers, Channel channel, std::span<const uint8_t> bytes) override;
  void Disconnect(ConnectionId peer) override;
  bool Poll(TransportEvent& event) override;

  /// Sends what is queued, then receives what arrived, blocking up to `milliseconds` when nothing has.
  /// Poll() hands out only what Wait() received, so a serving loop is Wait, then Poll until empty (what
  /// that queues goes out at the start of the next Wait).
  void Wait(uint32_t milliseconds);
  /// Puts every queued packet on the wire now.
  void Flush();
  /// Puts queued packets on the wire, then sends every peer its disconnect at once, without waiting for
  /// acknowledgements (for shutdown: clients learn at once even if the server stops serving).
  void DisconnectAllNow();
  /// ENet peers not yet fully disconnected (connecting, connected or saying goodbye).
  size_t LivePeers() const;

 private:
  explicit EnetServerTransport(_ENetHost* host);
  /// Narrows the peer slots ENet walks to those in use plus spares (ENet walks all of them per send pass).
  void FitPeerWindow();
  /// Turns an ENet event into a transport event; false for events with nothing to report.
  bool Convert(const _ENetEvent& in, TransportEvent& out);

  _ENetHost* host_;
  size_t peerSlots_;  ///< slots allocated (host->peerCount shows ENet only a window of them)
  std::unordered_map<ConnectionId, _ENetPeer*> peers_;
  ConnectionId nextId_ = 1;
  std::deque<TransportEvent> pending_;
};

}  // namespace Net
