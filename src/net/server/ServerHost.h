#pragma once
// Runs a ServerCore on ENet over UDP: on the caller's thread (Run) or on a thread of its own (Start).
// With one thread, that thread also does ENet's sends and receives; with more, the core keeps one and
// the others each own an ENet host on the same port (ThreadedEnetServerTransport). The client program
// uses it to start the service in-process on a free loopback port; orvane-server uses the same class.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/Result.h"
#include "base/log/Log.h"
#include "net/server/ServerConfig.h"
#include "net/server/ServerStats.h"

namespace Net {

class ServerTransport;

struct ServerHostConfig {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = 0;          ///< 0: any free port (see Port() after Open())
  /// Peer slots per ENet host (one per I/O thread); ENet allows at most 4095. Above ServerConfig's
  /// maxConnections, so a connection beyond that limit still gets a slot to be told and closed in.
  size_t maxClients = 4095;
  /// Serving threads: 1 runs the core and ENet on one thread; N > 1 the core on one and N - 1 I/O
  /// threads with an ENet host each; 0 picks DefaultServerThreads().
  size_t threads = 0;
  ServerConfig server;
};

/// The serving threads used when the configuration leaves it open, from the machine's core count.
size_t DefaultServerThreads();

class ServerHost {
 public:
  /// The log must outlive the host; its serving threads write to it.
  explicit ServerHost(ServerHostConfig config, Base::Log& log = Base::Log::Silent());
  /// Stops the thread if one runs.
  ~ServerHost();
  ServerHost(const ServerHost&) = delete;
  ServerHost& operator=(const ServerHost&) = delete;

  /// Binds the UDP port (a socket per I/O thread); returns the bound port or why binding failed.
  Base::Result<uint16_t, std::string> Open();
  /// Serves until Stop() is called (from any thread); tells every client the server stops, closes the
  /// port, then returns. Open() must have succeeded.
  void Run();
  /// Open(), then Run() on a thread of its own; returns the bound port.
  Base::Result<uint16_t, std::string> Start();
  /// Asks Run() to finish and joins the thread started by Start(). Safe from any thread; idempotent.
  void Stop();

  uint16_t Port() const { return port_; }
  /// The serving threads in use (known after Open()).
  size_t Threads() const { return threads_; }
  /// Counters, refreshed by the serving thread about every 100 ms.
  ServerStats Stats() const;

 private:
  ServerHostConfig config_;
  Base::Log& log_;
  std::unique_ptr<ServerTransport> transport_;
  uint16_t port_ = 0;
  size_t threads_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex statsMutex_;
  ServerStats stats_;
};

}  // namespace Net
