#include "EchoLoad.h"

#include <enet/enet.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "net/SteadyClock.h"
#include "net/transport/EnetLibrary.h"

namespace Bench {

namespace {

constexpr double kSetupSeconds = 20.0;

struct EchoClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  double nextState = 0;
  double nextCall = 0;
};

void SendStamped(EchoClient& c, uint8_t channel, size_t bytes, double now) {
  std::vector<uint8_t> payload(std::max(bytes, sizeof now));
  std::memcpy(payload.data(), &now, sizeof now);
  ENetPacket* packet =
      enet_packet_create(payload.data(), payload.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (enet_peer_send(c.peer, channel, packet) != 0) enet_packet_destroy(packet);
  enet_host_flush(c.host);
}

}  // namespace

LoadResult RunEchoLoad(const LoadSpec& spec, uint16_t port, size_t stateBytes, size_t callBytes) {
  Net::EnsureEnetInitialized();
  Net::SteadyClock clock;
  const int total = spec.rooms * spec.perRoom;
  std::atomic<int> connected{0};
  std::atomic<bool> measuring{false}, stop{false};
  std::vector<LoadResult> results(static_cast<size_t>(spec.threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < spec.threads; ++t) {
    workers.emplace_back([&, t] {
      LoadResult& result = results[static_cast<size_t>(t)];
      std::vector<EchoClient> clients;
      ENetAddress address{};
      enet_address_set_host_ip(&address, "127.0.0.1");
      address.port = port;
      for (int i = t; i < total; i += spec.threads) {
        EchoClient c;
        c.host = enet_host_create(nullptr, 1, 2, 0, 0);
        c.peer = enet_host_connect(c.host, &address, 2, 0);
        clients.push_back(c);
      }
      result.clients = clients.size();
      while (!stop) {
        const double now = clock.Now();
        for (EchoClient& c : clients) {
          ENetEvent e;
          while (enet_host_service(c.host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
              c.connected = true;
              c.nextState = now;
              c.nextCall = now + 0.05 * static_cast<double>((&c - clients.data()) % 10);
              ++connected;
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
              double sentAt = 0;
              if (measuring && e.packet->dataLength >= sizeof sentAt) {
                std::memcpy(&sentAt, e.packet->data, sizeof sentAt);
                ++result.received;
                result.delays.push_back(clock.Now() - sentAt);
              }
              enet_packet_destroy(e.packet);
            }
          }
          if (!c.connected || connected < total) continue;
          if (now >= c.nextState) {
            c.nextState += 1.0 / spec.statesPerSecond;
            SendStamped(c, 1, stateBytes, now);
            if (measuring) ++result.sent;
          }
          if (now >= c.nextCall) {
            c.nextCall += 1.0 / spec.callsPerSecond;
            SendStamped(c, 0, callBytes, now);
            if (measuring) ++result.sent;
          }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
      for (EchoClient& c : clients) {
        result.connected += c.connected ? 1 : 0;
        enet_peer_disconnect_now(c.peer, 0);
        enet_host_destroy(c.host);
      }
    });
  }
  const double setupEnd = clock.Now() + kSetupSeconds;
  while (connected < total && clock.Now() < setupEnd) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (spec.window) spec.window(true);
  measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(spec.seconds));
  measuring = false;
  if (spec.window) spec.window(false);
  stop = true;
  for (auto& w : workers) w.join();
  LoadResult all;
  for (const auto& r : results) all.Merge(r);
  return all;
}

}  // namespace Bench
