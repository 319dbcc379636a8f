#include "EchoServer.h"

#include <enet/enet.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>
#include <unordered_map>
#include <vector>

#include "LoadDriver.h"
#include "net/server/ServerHost.h"
#include "net/transport/EnetLibrary.h"

namespace Bench {

namespace {

/// Blocks SIGTERM on every thread and returns a flag that a helper thread sets when it arrives.
std::atomic<bool>& StopOnSigterm(std::thread& waiter) {
  static std::atomic<bool> stop{false};
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  waiter = std::thread([set] {
    int sig = 0;
    sigwait(&set, &sig);
    stop = true;
  });
  return stop;
}

}  // namespace

void ServeEcho(int groupSize, const std::function<void(uint16_t)>& reportPort) {
  std::thread waiter;
  std::atomic<bool>& stop = StopOnSigterm(waiter);
  Net::EnsureEnetInitialized();
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = 0;
  // The same host set-up as orvane's server (EnetServerTransport): 4000 slots of which ENet walks only
  // those in use plus spares, and wide socket buffers, so the two differ only in what they do per packet.
  ENetHost* host = enet_host_create(&address, 4000, 2, 0, 0);
  const size_t slots = host->peerCount;
  WidenSocketBuffers(host);
  ENetAddress bound{};
  enet_socket_get_address(host->socket, &bound);
  reportPort(bound.port);
  std::unordered_map<ENetPeer*, size_t> groupOf;
  std::vector<std::vector<ENetPeer*>> groups;
  size_t arrivals = 0;
  while (!stop) {
    ENetEvent e;
    int got = enet_host_service(host, &e, 2);
    while (got > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        const size_t g = arrivals++ / static_cast<size_t>(groupSize);
        if (groups.size() <= g) groups.resize(g + 1);
        groups[g].push_back(e.peer);
        groupOf[e.peer] = g;
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        ENetPacket* out = enet_packet_create(e.packet->data, e.packet->dataLength, e.packet->flags);
        for (ENetPeer* peer : groups[groupOf[e.peer]]) {
          if (peer != e.peer) enet_peer_send(peer, e.channelID, out);
        }
        if (out->referenceCount == 0) enet_packet_destroy(out);
        enet_packet_destroy(e.packet);
      }
      got = enet_host_check_events(host, &e);
    }
    // What this pass queued goes out at the start of the next service call.
    size_t top = host->peerCount;
    while (top > 0 && host->peers[top - 1].state == ENET_PEER_STATE_DISCONNECTED) --top;
    host->peerCount = std::min(slots, top + 256);
  }
  host->peerCount = slots;
  enet_host_destroy(host);
  waiter.join();
}

void ServeRelay(size_t threads, const std::function<void(uint16_t)>& reportPort) {
  std::thread waiter;
  std::atomic<bool>& stop = StopOnSigterm(waiter);
  Net::ServerHostConfig config;
  config.threads = threads;
  config.server.maxConnectionsPerAddress = 0;  // every load client comes from 127.0.0.1
  Net::ServerHost host(config);
  auto port = host.Start();
  reportPort(port ? port.Value() : 0);
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host.Stop();
  waiter.join();
}

}  // namespace Bench
