// bench_relay: relay under load over real UDP on loopback. For each room count R, R rooms of 8 clients
// each stream one object at 24 packets/s and send 2 remote calls/s, first through orvane's server, then
// through a bare ENet relay with the same fan-out; the table compares them. With --attack KIND the same
// load runs against orvane's server alone with one attacker of that kind (Attack.h) during the second of
// three windows, and the report gives the quiet rooms' delays and the server's memory before, during and
// after it.
//
// The servers run in child processes, so their CPU time and memory are read apart from the clients'.
// The clients share a few ENet hosts (UDP sockets): one per load thread, or --sockets-per-thread.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Attack.h"
#include "ChildServer.h"
#include "EchoLoad.h"
#include "EchoServer.h"
#include "RelayLoad.h"
#include "net/wire/MessageCodec.h"

using namespace Bench;

namespace {

constexpr size_t kEnetUnreliableOverhead = 4 + 8;  // ENet datagram header + unreliable send command

struct Row {
  int rooms = 0;
  size_t clients = 0;
  double ppsIn = 0, ppsOut = 0, p50 = 0, p99 = 0;
  double cpuPer10k = 0, echoCpuPer10k = 0, echoP99 = 0;
  double cpuLoad = 0, echoCpuLoad = 0;  ///< server CPU seconds per second of the window
  double delivered = 0;                 ///< share of the expected deliveries that arrived
  size_t bytesPerState = 0;
  double usedKiB = 0;  ///< the server's memory under the load above its memory at start
  size_t connected = 0, echoConnected = 0;
};

size_t EncodedSize(const Net::Msg::ServerMessage& m) {
  auto bytes = Net::MessageCodec::EncodeToBytes(m);
  return bytes ? bytes.Value().size() : 0;
}

Row RunSize(LoadPlan plan, size_t serverThreads) {
  Row row;
  row.rooms = plan.rooms;
  const size_t stateBytes = EncodedSize(Net::Msg::StateEvent{2, 200001, 1.0, SampleState(1.0)});
  const size_t callBytes = EncodedSize(Net::Msg::RpcEvent{2, 200001, 1.0, "Shoot", SampleCall(1.0)});
  row.bytesPerState = stateBytes + kEnetUnreliableOverhead;
  {
    ChildServer server("relay-server",
                       [&](const std::function<void(uint16_t)>& report) { ServeRelay(serverThreads, report); });
    const double idleKiB = server.RssKiB();
    double cpu = 0;
    plan.window = [&](int, bool opens) { cpu = opens ? -server.CpuSeconds() : cpu + server.CpuSeconds(); };
    LoadResult all = RunRelayLoad(plan, server.Port());
    WindowCounts& r = all.windows[0];
    row.usedKiB = server.RssKiB() - idleKiB;
    row.clients = all.clients;
    row.connected = all.connected;
    row.ppsIn = static_cast<double>(r.sent) / plan.seconds;
    row.ppsOut = static_cast<double>(r.received) / plan.seconds;
    row.p50 = r.DelayMs(0.5);
    row.p99 = r.DelayMs(0.99);
    const double packets = static_cast<double>(r.sent + r.received);
    row.cpuPer10k = packets > 0 ? cpu / packets * 10000.0 : 0;
    row.cpuLoad = cpu / plan.seconds;
    const double expected = static_cast<double>(r.sent) * (plan.perRoom - 1);
    row.delivered = expected > 0 ? static_cast<double>(r.received) / expected : 0;
    server.Stop();
  }
  {
    ChildServer echo("echo-server",
                     [&](const std::function<void(uint16_t)>& report) { ServeEcho(plan.perRoom, report); });
    double cpu = 0;
    plan.window = [&](int, bool opens) { cpu = opens ? -echo.CpuSeconds() : cpu + echo.CpuSeconds(); };
    LoadResult all = RunEchoLoad(plan, echo.Port(), stateBytes, callBytes);
    WindowCounts& r = all.windows[0];
    const double packets = static_cast<double>(r.sent + r.received);
    row.echoCpuPer10k = packets > 0 ? cpu / packets * 10000.0 : 0;
    row.echoP99 = r.DelayMs(0.99);
    row.echoCpuLoad = cpu / plan.seconds;
    row.echoConnected = all.connected;
    echo.Stop();
  }
  return row;
}

/// The server's memory under a load above its memory at start, for a short load of `rooms` rooms.
double UsedKiB(LoadPlan plan, int rooms, size_t serverThreads) {
  plan.rooms = rooms;
  plan.seconds = 1.0;
  ChildServer server("relay-server",
                     [&](const std::function<void(uint16_t)>& report) { ServeRelay(serverThreads, report); });
  const double idleKiB = server.RssKiB();
  RunRelayLoad(plan, server.Port());
  const double used = server.RssKiB() - idleKiB;
  server.Stop();
  return used;
}

/// Least squares of used memory over clients: what the server takes once, and per client.
struct MemoryFit {
  double fixedKiB = 0;
  double perClientKiB = 0;
};
MemoryFit FitMemory(const std::vector<std::pair<double, double>>& clientsAndKiB) {
  const double n = static_cast<double>(clientsAndKiB.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [x, y] : clientsAndKiB) {
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double d = n * sxx - sx * sx;
  if (n < 2 || d == 0) return {};
  const double slope = (n * sxy - sx * sy) / d;
  return {(sy - slope * sx) / n, slope};
}

/// The relay load with one attacker in its second window: the quiet rooms' delays and the server's
/// memory before, during and after.
int RunAttackReport(AttackKind kind, LoadPlan plan, size_t serverThreads) {
  plan.windows = 3;
  ChildServer server("relay-server",
                     [&](const std::function<void(uint16_t)>& report) { ServeRelay(serverThreads, report); });
  const double idleKiB = server.RssKiB();
  Attack attack(kind, server.Port());
  if (!attack.WaitUntilPrepared(30.0)) std::fprintf(stderr, "the attacker's set-up did not finish\n");
  const double preparedKiB = server.RssKiB();
  // Memory sampled every 50 ms: the last sample and the largest, per window.
  struct Memory {
    double last = 0, peak = 0;
  };
  std::mutex mutex;
  std::vector<Memory> memory(3);
  std::atomic<int> window{-1};
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done) {
      const int w = window;
      if (w >= 0) {
        const double kib = server.RssKiB();
        std::lock_guard lock(mutex);
        memory[static_cast<size_t>(w)].last = kib;
        memory[static_cast<size_t>(w)].peak = std::max(memory[static_cast<size_t>(w)].peak, kib);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::vector<double> cpu(3);
  plan.window = [&](int w, bool opens) {
    cpu[static_cast<size_t>(w)] = opens ? -server.CpuSeconds() : cpu[static_cast<size_t>(w)] + server.CpuSeconds();
    if (opens) window = w;
    if (w == 1) opens ? attack.Start() : attack.Stop();
  };
  LoadResult result = RunRelayLoad(plan, server.Port());
  done = true;
  sampler.join();
  const double endKiB = server.RssKiB();
  const std::string outcome = attack.Outcome();  // before the server's shutdown closes the attacker's peers
  server.Stop();

  const char* names[] = {"before", "during", "after"};
  std::printf("attack %s at R = %d (%zu clients, %zu in their rooms), %.0f s windows, the attack in the second\n",
              AttackName(kind), plan.rooms, result.clients, result.connected, plan.seconds);
  std::printf("%8s %9s %7s %8s %8s %8s %9s %9s\n", "window", "pps_out", "deliv%", "p50_ms", "p99_ms", "srv_cpu%",
              "rss_MiB", "peak_MiB");
  for (size_t w = 0; w < 3; ++w) {
    WindowCounts& c = result.windows[w];
    const double expected = static_cast<double>(c.sent) * (plan.perRoom - 1);
    const double delivered = expected > 0 ? 100.0 * static_cast<double>(c.received) / expected : 0.0;
    std::printf("%8s %9.0f %7.1f %8.2f %8.2f %8.0f %9.1f %9.1f\n", names[w],
                static_cast<double>(c.received) / plan.seconds, delivered, c.DelayMs(0.5), c.DelayMs(0.99),
                100.0 * cpu[w] / plan.seconds, memory[w].last / 1024.0, memory[w].peak / 1024.0);
  }
  const double before = memory[0].last;
  std::printf("server memory: %.1f MiB at start, %.1f with the attacker's lobby and rooms, %.1f under the load "
              "before the attack, %.1f at its peak during it, %.1f after it (%+.1f %% on before), %.1f at the end\n",
              idleKiB / 1024.0, preparedKiB / 1024.0, before / 1024.0, memory[1].peak / 1024.0, memory[2].last / 1024.0,
              before > 0 ? 100.0 * (memory[2].last - before) / before : 0.0, endKiB / 1024.0);
  std::printf("attacker: %s\n", outcome.c_str());
  std::printf("RESULT attack=%s rooms=%d p99_before_ms=%.2f p99_during_ms=%.2f p99_after_ms=%.2f rss_before_mib=%.1f "
              "rss_peak_mib=%.1f rss_after_mib=%.1f\n",
              AttackName(kind), plan.rooms, result.windows[0].DelayMs(0.99), result.windows[1].DelayMs(0.99),
              result.windows[2].DelayMs(0.99), before / 1024.0, memory[1].peak / 1024.0, memory[2].last / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Relay benchmark: orvane's server against a bare ENet relay"};
  int rooms = 0;
  double seconds = 4.0;
  size_t serverThreads = 0;
  int socketsPerThread = 1;
  std::string attackName;
  app.add_option("--rooms", rooms,
                 "run one size: this many rooms of 8 clients (default: 25, 100, 250; with --attack, 100)");
  app.add_option("--seconds", seconds, "measured seconds per run (per window with --attack)")->capture_default_str();
  app.add_option("--attack", attackName, "lobby, deaf or flood: the load with one attacker of that kind");
  app.add_option("--server-threads", serverThreads, "serving threads of orvane's server (0: its default)")
      ->capture_default_str();
  app.add_option("--sockets-per-thread", socketsPerThread, "UDP sockets of each of the 6 load threads")
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  if (!attackName.empty()) {
    const auto kind = ParseAttackKind(attackName);
    if (!kind) {
      std::fprintf(stderr, "bench_relay: unknown attack '%s' (lobby, deaf or flood)\n", attackName.c_str());
      return 2;
    }
    LoadPlan plan;
    plan.rooms = rooms > 0 ? rooms : 100;
    plan.seconds = seconds;
    plan.socketsPerThread = socketsPerThread;
    return RunAttackReport(*kind, plan, serverThreads);
  }

  std::vector<int> sizes = rooms > 0 ? std::vector<int>{rooms} : std::vector<int>{25, 100, 250};
  std::vector<Row> rows;
  for (int r : sizes) {
    LoadPlan plan;
    plan.rooms = r;
    plan.seconds = seconds;
    plan.socketsPerThread = socketsPerThread;
    rows.push_back(RunSize(plan, serverThreads));
    std::fprintf(stderr, "rooms=%d done\n", r);
  }
  // Memory: a fit over the rows' used memory (with one size, another short load at a quarter of it).
  std::vector<std::pair<double, double>> points;
  for (const Row& r : rows) points.emplace_back(static_cast<double>(r.clients), r.usedKiB);
  if (rows.size() == 1) {
    LoadPlan plan;
    plan.socketsPerThread = socketsPerThread;
    const int quarter = std::max(1, rows[0].rooms / 4);
    points.emplace_back(static_cast<double>(quarter * plan.perRoom), UsedKiB(plan, quarter, serverThreads));
  }
  const MemoryFit fit = FitMemory(points);
  std::printf("%6s %7s %9s %9s %7s %8s %8s %12s %11s %11s %9s %8s %8s %8s %8s\n", "rooms", "clients", "pps_in",
              "pps_out", "deliv%", "p50_ms", "p99_ms", "echo_p99_ms", "cpu_s/10k", "echo_s/10k", "cpu_ratio",
              "srv_cpu%", "echo_cpu%", "B/state", "used_MiB");
  for (const Row& r : rows) {
    const double ratio = r.echoCpuPer10k > 0 ? r.cpuPer10k / r.echoCpuPer10k : 0;
    std::printf("%6d %7zu %9.0f %9.0f %7.1f %8.2f %8.2f %12.2f %11.4f %11.4f %9.2f %8.0f %8.0f %8zu %8.2f\n", r.rooms,
                r.clients, r.ppsIn, r.ppsOut, r.delivered * 100.0, r.p50, r.p99, r.echoP99, r.cpuPer10k,
                r.echoCpuPer10k, ratio, r.cpuLoad * 100.0, r.echoCpuLoad * 100.0, r.bytesPerState, r.usedKiB / 1024.0);
    if (r.connected != r.clients) std::printf("  (only %zu of %zu clients reached the room)\n", r.connected, r.clients);
    if (r.echoConnected != r.clients) {
      std::printf("  (only %zu of %zu clients reached the echo server)\n", r.echoConnected, r.clients);
    }
  }
  std::printf("server memory above its start: %.2f MiB fixed + %.2f KiB per client (least squares over %zu loads)\n",
              fit.fixedKiB / 1024.0, fit.perClientKiB, points.size());
  for (const Row& r : rows) {
    const double ratio = r.echoCpuPer10k > 0 ? r.cpuPer10k / r.echoCpuPer10k : 0;
    std::printf("RESULT rooms=%d clients=%zu pps_in=%.0f pps_out=%.0f p50_ms=%.2f p99_ms=%.2f cpu_ratio=%.2f "
                "bytes_per_state=%zu used_mib=%.2f\n",
                r.rooms, r.clients, r.ppsIn, r.ppsOut, r.p50, r.p99, ratio, r.bytesPerState, r.usedKiB / 1024.0);
  }
  std::printf("RESULT memory_fixed_mib=%.2f memory_per_client_kib=%.2f\n", fit.fixedKiB / 1024.0, fit.perClientKiB);
  return 0;
}
