#include "net/server/ServerHost.h"

#include <malloc.h>

#include <algorithm>

#include "base/clock/SteadyClock.h"
#include "net/server/ServerCore.h"
#include "net/transport/EnetServerTransport.h"
#include "net/transport/ThreadedEnetServerTransport.h"

namespace Net {

namespace {

constexpr uint32_t kWaitMilliseconds = 2;    // longest sleep between two service passes when idle
constexpr double kStatsInterval = 0.1;       // seconds between two refreshes of Stats()
// Seconds between two returns of freed memory to the system: what dropped peers' queues held would
// otherwise stay with the process (glibc keeps freed heap for reuse).
constexpr double kTrimInterval = 2.0;
constexpr double kShutdownDrainSeconds = 1.0;  // longest wait for clients to acknowledge the goodbye

}  // namespace

size_t DefaultServerThreads() {
  // The core thread plus an I/O thread per three cores, two to four of them: one I/O thread would only
  // move the sends, not share them, and more did not help the relay benchmark at 100 or 250 rooms.
  // Below four cores the I/O threads would compete with the core for the CPU.
  const size_t cores = std::thread::hardware_concurrency();
  return cores < 4 ? 1 : 1 + std::clamp<size_t>(cores / 3, 2, 4);
}

ServerHost::ServerHost(ServerHostConfig config, Base::Log& log) : config_(std::move(config)), log_(log) {}

ServerHost::~ServerHost() { Stop(); }

Base::Result<uint16_t, std::string> ServerHost::Open() {
  const size_t threads = config_.threads > 0 ? config_.threads : DefaultServerThreads();
  const EnetPeerLimits limits{config_.server.peerTimeout, config_.server.maxQueuedBytes};
  if (threads == 1) {
    auto transport = EnetServerTransport::Open(config_.bindAddress, config_.port, config_.maxClients, limits);
    if (!transport) return transport.Error();
    transport_ = std::move(transport.Value());
  } else {
    auto transport =
        ThreadedEnetServerTransport::Open(config_.bindAddress, config_.port, config_.maxClients, threads - 1, limits);
    if (!transport) return transport.Error();
    transport_ = std::move(transport.Value());
  }
  threads_ = threads;
  port_ = transport_->Port();
  return port_;
}

void ServerHost::Run() {
  if (!transport_) return;
  Base::SteadyClock clock;
  ServerCore core(*transport_, clock, config_.server, log_);
  log_.Info("listening on " + config_.bindAddress + ":" + std::to_string(port_));
  double nextStats = 0;
  double nextTrim = kTrimInterval;
  while (!stop_.load(std::memory_order_relaxed)) {
    // Wait sends what the previous pass queued before it receives, so no flush of its own is needed: one
    // fewer walk over every peer per pass.
    transport_->Wait(kWaitMilliseconds);
    core.Service();
    if (clock.Now() >= nextTrim) {
      nextTrim = clock.Now() + kTrimInterval;
      malloc_trim(0);
    }
    if (clock.Now() >= nextStats) {
      nextStats = clock.Now() + kStatsInterval;
      std::lock_guard lock(statsMutex_);
      stats_ = core.Stats();
    }
  }
  core.Shutdown();
  transport_->DisconnectAllNow();
  const double drainEnd = clock.Now() + kShutdownDrainSeconds;
  while (transport_->LivePeers() > 0 && clock.Now() < drainEnd) {
    transport_->Flush();
    transport_->Wait(kWaitMilliseconds);
    TransportEvent ignored;
    while (transport_->Poll(ignored)) {
    }
  }
  transport_.reset();  // ends the I/O threads, closes the port
  log_.Info("stopped");
}

Base::Result<uint16_t, std::string> ServerHost::Start() {
  auto port = Open();
  if (!port) return port;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return port;
}

void ServerHost::Stop() {
  stop_ = true;
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

ServerStats ServerHost::Stats() const {
  std::lock_guard lock(statsMutex_);
  return stats_;
}

}  // namespace Net
