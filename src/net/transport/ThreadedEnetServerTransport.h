#pragma once
// The server side of ENet spread over I/O threads. Each I/O thread owns one host of a group sharing one
// UDP port (EnetServerTransport::OpenGroup) and does that host's kernel sends and receives, which on a
// busy server are most of its time; the thread that uses this object (the core's) sees one Transport.
// Commands and events cross through two queues, handed over once per serving pass, so no ENet object
// is ever touched by two threads and the core needs no locks.
//
// Connection ids come from one counter on the core's thread, in the order the I/O threads hand the
// connections over: clients that connect at nearly the same time through different sockets may get
// theirs in either order, as over any network.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Result.h"
#include "net/transport/EnetServerTransport.h"
#include "net/transport/ServerTransport.h"

namespace Net {

class ThreadedEnetServerTransport final : public ServerTransport {
 public:
  /// Binds `bindAddress`:`port` (port 0: any free port) with `threads` I/O threads (at least 1), each
  /// with a host for up to `maxPeersPerHost` clients held to `limits`, and starts the threads.
  static Base::Result<std::unique_ptr<ThreadedEnetServerTransport>, std::string> Open(
      const std::string& bindAddress, uint16_t port, size_t maxPeersPerHost, size_t threads,
      EnetPeerLimits limits = {});
  /// Stops and joins the I/O threads, then closes the hosts.
  ~ThreadedEnetServerTransport() override;
  ThreadedEnetServerTransport(const ThreadedEnetServerTransport&) = delete;
  ThreadedEnetServerTransport& operator=(const ThreadedEnetServerTransport&) = delete;

  // The rest is for one thread at a time (the core's).

  uint16_t Port() const override { return port_; }
  size_t Threads() const { return workers_.size(); }

  void Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) override;
  void SendToMany(std::span<const ConnectionId> peers, Channel channel, std::span<const uint8_t> bytes) override;
  void Disconnect(ConnectionId peer) override;
  bool Poll(TransportEvent& event) override;

  /// Hands what was queued to the I/O threads, then takes the events they received, waiting up to
  /// `milliseconds` for the first when there are none.
  void Wait(uint32_t milliseconds) override;
  /// Hands what was queued to the I/O threads, which send it at once.
  void Flush() override;
  void DisconnectAllNow() override;
  /// Counted by the I/O threads once DisconnectAllNow() has reached them; until then, the connections
  /// this side knows plus one per I/O thread that has not counted yet.
  size_t LivePeers() const override;

 private:
  struct Batch;
  struct Worker;
  struct Arrival {
    uint32_t worker;  ///< the I/O thread whose host raised it
    TransportEvent event;  ///< its peer is that host's id for the connection
  };
  struct Route {
    uint32_t worker;
    ConnectionId hostId;
  };

  explicit ThreadedEnetServerTransport(std::vector<std::unique_ptr<Worker>> workers, uint16_t port);
  /// The loop of I/O thread `index`.
  void Serve(uint32_t index);
  /// Queues one command for `worker`: a send of `bytes` to `peers`, or a disconnect of peers[0].
  void Queue(uint32_t worker, bool disconnect, Channel channel, std::span<const ConnectionId> peers,
             std::span<const uint8_t> bytes);
  /// From an I/O thread: adds its events to what the core will take, waking the core if it waits.
  void Deliver(std::vector<Arrival>& events);
  /// Turns a host's id in `event` into the connection id; false if the connection is not open here.
  bool ToConnectionId(TransportEvent& event);
  static void Wake(Worker& worker);

  std::vector<std::unique_ptr<Worker>> workers_;
  uint16_t port_;

  // Core thread only.
  std::unordered_map<ConnectionId, Route> routes_;            ///< open connection -> its host
  std::unordered_map<ConnectionId, ConnectionId> idOfHostId_;  ///< a host's id -> connection id
  ConnectionId nextId_ = 1;
  std::vector<Arrival> taken_;
  size_t takenAt_ = 0;
  std::vector<std::vector<ConnectionId>> split_;  ///< scratch: a SendToMany's receivers per I/O thread
  bool closing_ = false;                          ///< DisconnectAllNow() was called

  // Events from the I/O threads.
  std::mutex arrivedMutex_;
  std::condition_variable arrivedSignal_;
  std::vector<Arrival> arrived_;
  bool coreWaiting_ = false;
};

}  // namespace Net
