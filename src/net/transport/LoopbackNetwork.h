#pragma once
// An in-process network with a simulated clock: one server core and any number of clients in one thread,
// deterministic for a given seed. Latency and jitter apply to both channels (the reliable one keeps its
// order), loss to the unreliable one only. As over ENet, the unreliable channel is unsequenced both ways
// (a late packet is still delivered; the room client orders each stream by itself). Links may be asymmetric: packets
// towards the server can take longer than those coming back.
//
// Stepping: move the clock (Advance), which delivers due packets and runs the server once; then call
// Service() on every RoomClient. Clients made from ClientFactory() must be destroyed before the network.
//
// What ENet does to peers is modelled on the simulated clock: a silent link is noticed by each end after
// its peer timeout, and the server drops a client that does not take what is queued to it (in flight, or
// arrived and not yet polled) beyond ServerConfig::maxQueuedBytes, freeing the queue.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "base/clock/ManualClock.h"
#include "base/log/Log.h"
#include "net/server/ServerConfig.h"
#include "net/transport/Transport.h"

namespace Net {

class ServerCore;
class LoopbackClientTransport;
class LoopbackServerTransport;

struct LoopbackSettings {
  double latency = 0.0;  ///< one-way delay, seconds
  double jitter = 0.0;   ///< extra one-way delay, uniform in [0, jitter] seconds
  double loss = 0.0;     ///< probability that an unreliable packet is lost, [0, 1]
  uint64_t seed = 1;     ///< seeds jitter and loss
  double extraLatencyToServer = 0.0;  ///< added to the one-way delay towards the server only, seconds
  double peerTimeout = kDefaultPeerTimeout;  ///< the clients' ends (the server's: ServerConfig::peerTimeout)
};

/// A packet as the loopback hook sees it; the hook may change its bytes.
struct LoopbackPacket {
  ConnectionId client;  ///< the client end of the link
  bool toServer;
  Channel channel;
  std::vector<uint8_t>& bytes;
};

class LoopbackNetwork {
 public:
  explicit LoopbackNetwork(LoopbackSettings settings = {}, ServerConfig config = {},
                           Base::Log& serverLog = Base::Log::Silent());
  ~LoopbackNetwork();
  LoopbackNetwork(const LoopbackNetwork&) = delete;
  LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

  /// The shared simulated clock (server and clients read it).
  Base::ManualClock& Clock() { return clock_; }
  ServerCore& Server() { return *server_; }
  /// A factory for RoomClient: each call opens one link to the server, from `address` (IPv4, host order),
  /// or from an address of its own (10.x.y.z) when that is 0.
  TransportFactory ClientFactory(uint32_t address = 0);
  void SetSettings(const LoopbackSettings& settings);

  /// Called for every packet as it is sent; return false to drop it (loss is applied after the hook).
  using PacketHook = std::function<bool(LoopbackPacket&)>;
  void SetPacketHook(PacketHook hook) { hook_ = std::move(hook); }

  /// Delivers every packet due at the current time and runs the server core once.
  void Step();
  /// Moves the clock forward by `seconds`, then Step().
  void Advance(double seconds);
  /// Breaks one client's link as a network failure would: both ends see a Timeout disconnect at once.
  void CutLink(ConnectionId client);
  /// The link goes silent, as with a crashed peer or a pulled cable: nothing gets through any more, and
  /// each end sees a Timeout disconnect once its peer timeout has passed.
  void SilenceLink(ConnectionId client);
  /// Bytes the server queued to a client that it has not polled yet (in flight or arrived).
  size_t QueuedToClient(ConnectionId client) const;
  /// Packets sent and not yet delivered.
  size_t PacketsInFlight() const { return inFlight_.size(); }

 private:
  friend class LoopbackClientTransport;
  friend class LoopbackServerTransport;

  enum class Kind { Open, Accept, Data, Close, Lost };  ///< Lost: the end it goes to notices a silent link
  struct Packet {
    ConnectionId link;
    bool toServer;
    Kind kind;
    Channel channel;
    std::vector<uint8_t> bytes;
  };
  struct Link {
    LoopbackClientTransport* client = nullptr;
    uint32_t address = 0;
    bool open = true;
    bool silent = false;
    bool lostNoticed = false;  ///< one end of a silent link has noticed
    double lastReliableArrival[2] = {0, 0};  ///< per direction (0: to server), keeps reliable order
    size_t queuedToClient = 0;               ///< data bytes towards the client it has not polled
  };

  void Enqueue(ConnectionId link, bool toServer, Kind kind, Channel channel, std::span<const uint8_t> bytes);
  void DeliverDue();
  void Deliver(Packet& packet);
  ConnectionId OpenLink(LoopbackClientTransport* client, uint32_t address);
  void ClientGone(ConnectionId link);
  /// The client polled `bytes` of data.
  void Consumed(ConnectionId link, size_t bytes);
  /// Closes a link whose client does not take what is queued: both ends hear it, and the queue goes.
  void DropSlowConsumer(ConnectionId link);

  LoopbackSettings settings_;
  double serverPeerTimeout_;
  size_t maxQueuedBytes_;
  Base::ManualClock clock_;
  std::mt19937_64 rng_;
  PacketHook hook_;
  std::multimap<std::pair<double, uint64_t>, Packet> inFlight_;  ///< by (arrival time, send order)
  uint64_t sendOrder_ = 0;
  std::map<ConnectionId, Link> links_;
  ConnectionId nextLink_ = 1;
  std::unique_ptr<LoopbackServerTransport> serverTransport_;
  std::unique_ptr<ServerCore> server_;
};

}  // namespace Net
