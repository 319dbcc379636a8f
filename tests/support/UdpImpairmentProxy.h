#pragma once
// A bad network in front of a real UDP server: binds 127.0.0.1 on a free port and forwards datagrams between
// any number of clients and the server, delaying, dropping, duplicating and reordering them with a seeded
// generator. Each client gets a socket of its own towards the server, so the server sees one address per
// client. Runs on a thread of its own from Start() until Stop() (or destruction).

#include <atomic>
#include <cstdint>
#include <thread>

namespace NetTest {

/// What happens to the datagrams of one direction.
struct Impairment {
  double latency = 0.0;       ///< one-way delay, seconds
  double jitter = 0.0;        ///< extra delay, uniform in [0, jitter] seconds (datagrams may overtake each other)
  double loss = 0.0;          ///< probability a datagram is dropped
  double duplicate = 0.0;     ///< probability a datagram is also sent a second time, with a delay of its own
  double reorder = 0.0;       ///< probability a datagram is held back by `reorderDelay` more
  double reorderDelay = 0.03;  ///< seconds
};

class UdpImpairmentProxy {
 public:
  /// Counts for one direction since Start().
  struct Counts {
    uint64_t received = 0;    ///< datagrams taken in
    uint64_t dropped = 0;     ///< lost on purpose (or past the proxy's limits)
    uint64_t duplicated = 0;  ///< extra copies made
    uint64_t held = 0;        ///< held back to be reordered
    uint64_t sent = 0;        ///< datagrams put on the wire, copies included
  };

  /// `serverPort` on 127.0.0.1 is the real server.
  UdpImpairmentProxy(uint16_t serverPort, Impairment toServer, Impairment toClient, uint64_t seed);
  ~UdpImpairmentProxy();
  UdpImpairmentProxy(const UdpImpairmentProxy&) = delete;
  UdpImpairmentProxy& operator=(const UdpImpairmentProxy&) = delete;

  /// Binds and starts forwarding; false (with nothing running) when the socket cannot be made.
  bool Start();
  /// Stops forwarding and joins the thread; datagrams still held are dropped. Safe to call twice.
  void Stop();
  /// The port clients send to; 0 before Start().
  uint16_t Port() const { return port_; }
  Counts ToServer() const { return Snapshot(toServerCounts_); }
  Counts ToClient() const { return Snapshot(toClientCounts_); }

  /// Clients beyond this many are not served.
  static constexpr size_t kMaxClients = 32;
  /// Datagrams held at once; more are dropped.
  static constexpr size_t kMaxHeld = 20000;

 private:
  struct AtomicCounts {
    std::atomic<uint64_t> received{0}, dropped{0}, duplicated{0}, held{0}, sent{0};
  };
  static Counts Snapshot(const AtomicCounts& counts);
  void Run();

  uint16_t serverPort_;
  Impairment toServer_;
  Impairment toClient_;
  uint64_t seed_;
  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  AtomicCounts toServerCounts_;
  AtomicCounts toClientCounts_;
};

}  // namespace NetTest
