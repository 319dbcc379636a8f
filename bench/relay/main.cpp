// bench_relay: relay under load over real UDP on loopback. For each room count R, R rooms of 8 clients
// each stream one object at 24 packets/s and send 2 remote calls/s, first through orvane's server, then
// through a bare ENet relay with the same fan-out; the table compares them.
//
// The servers run in child processes, so their CPU time and memory are read apart from the clients'.
// The clients share a few ENet hosts (UDP sockets): one per load thread, or --sockets-per-thread.

#include <CLI/CLI.hpp>
#include <cstdio>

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
  double kibPerClient = 0;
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
    plan.window = [&](bool opens) { cpu = opens ? -server.CpuSeconds() : cpu + server.CpuSeconds(); };
    LoadResult r = RunRelayLoad(plan, server.Port());
    row.kibPerClient = r.clients ? (server.RssKiB() - idleKiB) / static_cast<double>(r.clients) : 0;
    row.clients = r.clients;
    row.connected = r.connected;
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
    ChildServer echo("echo-server", [&](const std::function<void(uint16_t)>& report) { ServeEcho(plan.perRoom, report); });
    double cpu = 0;
    plan.window = [&](bool opens) { cpu = opens ? -echo.CpuSeconds() : cpu + echo.CpuSeconds(); };
    LoadResult r = RunEchoLoad(plan, echo.Port(), stateBytes, callBytes);
    const double packets = static_cast<double>(r.sent + r.received);
    row.echoCpuPer10k = packets > 0 ? cpu / packets * 10000.0 : 0;
    row.echoP99 = r.DelayMs(0.99);
    row.echoCpuLoad = cpu / plan.seconds;
    row.echoConnected = r.connected;
    echo.Stop();
  }
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Relay benchmark: orvane's server against a bare ENet relay"};
  int rooms = 0;
  double seconds = 4.0;
  size_t serverThreads = 0;
  int socketsPerThread = 1;
  app.add_option("--rooms", rooms, "run one size: this many rooms of 8 clients (default: 25, 100, 250)");
  app.add_option("--seconds", seconds, "measured seconds per run")->capture_default_str();
  app.add_option("--server-threads", serverThreads, "serving threads of orvane's server (0: its default)")
      ->capture_default_str();
  app.add_option("--sockets-per-thread", socketsPerThread, "UDP sockets of each of the 6 load threads")
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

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
  std::printf("%6s %7s %9s %9s %7s %8s %8s %12s %11s %11s %9s %8s %8s %8s %10s\n", "rooms", "clients", "pps_in",
              "pps_out", "deliv%", "p50_ms", "p99_ms", "echo_p99_ms", "cpu_s/10k", "echo_s/10k", "cpu_ratio", "srv_cpu%",
              "echo_cpu%", "B/state", "KiB/client");
  for (const Row& r : rows) {
    const double ratio = r.echoCpuPer10k > 0 ? r.cpuPer10k / r.echoCpuPer10k : 0;
    std::printf("%6d %7zu %9.0f %9.0f %7.1f %8.2f %8.2f %12.2f %11.4f %11.4f %9.2f %8.0f %8.0f %8zu %10.1f\n", r.rooms,
                r.clients, r.ppsIn, r.ppsOut, r.delivered * 100.0, r.p50, r.p99, r.echoP99, r.cpuPer10k,
                r.echoCpuPer10k, ratio, r.cpuLoad * 100.0, r.echoCpuLoad * 100.0, r.bytesPerState, r.kibPerClient);
    if (r.connected != r.clients) std::printf("  (only %zu of %zu clients reached the room)\n", r.connected, r.clients);
    if (r.echoConnected != r.clients) {
      std::printf("  (only %zu of %zu clients reached the echo server)\n", r.echoConnected, r.clients);
    }
  }
  for (const Row& r : rows) {
    const double ratio = r.echoCpuPer10k > 0 ? r.cpuPer10k / r.echoCpuPer10k : 0;
    std::printf("RESULT rooms=%d clients=%zu pps_in=%.0f pps_out=%.0f p50_ms=%.2f p99_ms=%.2f cpu_ratio=%.2f "
                "bytes_per_state=%zu kib_per_client=%.1f\n",
                r.rooms, r.clients, r.ppsIn, r.ppsOut, r.p50, r.p99, ratio, r.bytesPerState, r.kibPerClient);
  }
  return 0;
}
