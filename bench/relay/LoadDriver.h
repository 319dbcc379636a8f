#pragma once
// The load generator shared by both servers: a few threads, each owning one ENet host (one UDP socket,
// or plan.socketsPerThread of them) with a peer per simulated client. A thread receives for all its
// clients at once, hands each event to its client at once, lets every client send what is due (stamped
// as it sends), flushes once, and sleeps at most 0.1 ms. A few sockets per thread instead of one per
// client keep the generator's own cost and delay small, so the delays it reports are the server's and
// the network's.

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "LoadResult.h"
#include "base/clock/SteadyClock.h"

namespace Bench {

/// What the threads share while a load runs.
struct LoadContext {
  const LoadPlan& plan;
  Base::SteadyClock clock;
  std::atomic<size_t> ready{0};       ///< clients that can stream (connected, in their room)
  std::atomic<bool> go{false};        ///< every client is ready: start streaming
  std::atomic<int> measuring{-1};  ///< the measured window open now, -1 between them
  std::atomic<bool> stop{false};
  explicit LoadContext(const LoadPlan& s) : plan(s) {}
};

/// One simulated client. Every call comes from the thread that owns it.
class LoadClient {
 public:
  virtual ~LoadClient() = default;
  /// Starts connecting: one peer of the thread's `host`, whose data must point at this client.
  virtual void Start(ENetHost* host, const ENetAddress& server) = 0;
  /// An event of this client's peer (a received packet is destroyed by the caller afterwards).
  virtual void OnEvent(const ENetEvent& event) = 0;
  /// Moves setup on and, once ctx.go, sends what is due; returns when it next has something to send.
  virtual double Step() = 0;
  /// Connected and in place, ready to stream.
  virtual bool Ready() const = 0;
};

/// Makes client `index` (0..rooms*perRoom-1) whose counts go to `result` (the owning thread's).
using ClientMaker = std::function<std::unique_ptr<LoadClient>(int index, LoadResult& result)>;

/// Runs the load against 127.0.0.1:`port`: setup (connects staggered, at most kSetupSeconds), a settling
/// half second, then plan.windows measured windows of plan.seconds each.
LoadResult RunLoad(LoadContext& ctx, uint16_t port, const ClientMaker& make);

/// Counts one packet sent if a window is open.
void CountSent(const LoadContext& ctx, LoadResult& result);
/// Counts one delivered packet stamped `sentAt` (ctx.clock time) if a window is open.
void CountDelivery(const LoadContext& ctx, LoadResult& result, double sentAt);

/// Socket buffers for a host that carries many clients' traffic (the kernel caps them at its maximum).
void WidenSocketBuffers(ENetHost* host);

}  // namespace Bench
