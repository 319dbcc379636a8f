#include "LoadDriver.h"

#include <sys/prctl.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "net/transport/EnetLibrary.h"

namespace Bench {

namespace {

constexpr double kSetupSeconds = 30.0;       // longest wait for every client to connect and join
constexpr double kSettleSeconds = 0.5;       // streaming before the window opens
constexpr size_t kMaxPendingPerThread = 24;  // clients of a thread connecting at once (no connect storm)
constexpr int kMaxEventsPerPass = 4096;      // bounds one receive pass; the rest waits for the next
constexpr double kMaxSleepSeconds = 0.0001;  // longest sleep between passes: adds at most this to a delay
constexpr int kSocketBufferBytes = 4 << 20;

void ServeThread(LoadContext& ctx, const ENetAddress& server, std::vector<std::unique_ptr<LoadClient>>& clients,
                 LoadResult& result) {
  // Sleeps as short as asked: the default slack of 50 us would add to every delay.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  // Client i of the thread uses host i % hosts.
  const size_t hostCount =
      std::max<size_t>(1, std::min(static_cast<size_t>(std::max(ctx.plan.socketsPerThread, 1)), clients.size()));
  std::vector<ENetHost*> hosts;
  for (size_t h = 0; h < hostCount; ++h) {
    ENetHost* host = enet_host_create(nullptr, (clients.size() + hostCount - 1) / hostCount, 2, 0, 0);
    if (!host) break;
    WidenSocketBuffers(host);
    hosts.push_back(host);
  }
  if (hosts.size() != hostCount) {
    for (ENetHost* host : hosts) enet_host_destroy(host);
    return;
  }
  size_t started = 0;
  while (!ctx.stop.load(std::memory_order_relaxed)) {
    size_t pending = 0;
    for (size_t i = 0; i < started; ++i) pending += clients[i]->Ready() ? 0 : 1;
    while (started < clients.size() && pending < kMaxPendingPerThread) {
      clients[started]->Start(hosts[started % hostCount], server);
      ++started;
      ++pending;
    }
    for (ENetHost* host : hosts) {
      ENetEvent event;
      for (int n = 0; n < kMaxEventsPerPass && enet_host_service(host, &event, 0) > 0; ++n) {
        if (auto* client = static_cast<LoadClient*>(event.peer->data)) client->OnEvent(event);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      }
    }
    double next = ctx.clock.Now() + kMaxSleepSeconds;
    for (size_t i = 0; i < started; ++i) next = std::min(next, clients[i]->Step());
    for (ENetHost* host : hosts) enet_host_flush(host);
    // A short sleep rather than a wait on the socket: a waiting receiver makes every sender pay a
    // wake-up, which would bill the server for work a remote client's machine does.
    const double wait = std::min(next - ctx.clock.Now(), kMaxSleepSeconds);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  for (auto& c : clients) result.connected += c->Ready() ? 1 : 0;
  clients.clear();  // their peers disconnect through the hosts, so before they go
  for (ENetHost* host : hosts) {
    enet_host_flush(host);
    enet_host_destroy(host);
  }
}

}  // namespace

void WidenSocketBuffers(ENetHost* host) {
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
}

void CountSent(const LoadContext& ctx, LoadResult& result) {
  const int window = ctx.measuring.load(std::memory_order_relaxed);
  if (window >= 0) ++result.windows[static_cast<size_t>(window)].sent;
}

void CountDelivery(const LoadContext& ctx, LoadResult& result, double sentAt) {
  const int window = ctx.measuring.load(std::memory_order_relaxed);
  if (window < 0) return;
  WindowCounts& counts = result.windows[static_cast<size_t>(window)];
  ++counts.received;
  counts.delays.push_back(ctx.clock.Now() - sentAt);
}

LoadResult RunLoad(LoadContext& ctx, uint16_t port, const ClientMaker& make) {
  Net::EnsureEnetInitialized();
  const LoadPlan& plan = ctx.plan;
  const int total = plan.rooms * plan.perRoom;
  ENetAddress server{};
  enet_address_set_host_ip(&server, "127.0.0.1");
  server.port = port;
  const size_t windows = static_cast<size_t>(std::max(plan.windows, 1));
  std::vector<LoadResult> results(static_cast<size_t>(plan.threads), LoadResult(windows));
  std::vector<std::vector<std::unique_ptr<LoadClient>>> owned(static_cast<size_t>(plan.threads));
  // Client i goes to thread i % threads, so every thread holds room creators and joiners alike.
  for (int i = 0; i < total; ++i) {
    const size_t t = static_cast<size_t>(i % plan.threads);
    owned[t].push_back(make(i, results[t]));
  }
  std::vector<std::thread> workers;
  for (size_t t = 0; t < owned.size(); ++t) {
    results[t].clients = owned[t].size();
    workers.emplace_back([&, t] { ServeThread(ctx, server, owned[t], results[t]); });
  }
  const double setupEnd = ctx.clock.Now() + kSetupSeconds;
  while (ctx.ready < static_cast<size_t>(total) && ctx.clock.Now() < setupEnd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ctx.go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
  for (int w = 0; w < static_cast<int>(windows); ++w) {
    if (plan.window) plan.window(w, true);
    ctx.measuring = w;
    std::this_thread::sleep_for(std::chrono::duration<double>(plan.seconds));
    ctx.measuring = -1;
    if (plan.window) plan.window(w, false);
  }
  ctx.stop = true;
  for (auto& w : workers) w.join();
  LoadResult all(windows);
  for (const auto& r : results) all.Merge(r);
  return all;
}

}  // namespace Bench
