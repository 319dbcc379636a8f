// The ENet server transport spread over I/O threads, driven the way ServerHost drives it (Wait, then
// Poll until empty) against raw ENet clients on 127.0.0.1, each with a socket of its own so the kernel
// spreads them over the hosts.

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "net/transport/EnetLibrary.h"
#include "net/transport/EnetServerTransport.h"
#include "net/transport/ThreadedEnetServerTransport.h"

using namespace Net;

namespace {

constexpr size_t kIoThreads = 3;

/// Raw ENet clients, one host (socket) each.
class Clients {
 public:
  explicit Clients(uint16_t port) {
    // ENet has to be initialised before its hosts are created, so doing it here covers every later
    // Add.
    EnsureEnetInitialized();
    enet_address_set_host_ip(&server_, "127.0.0.1");
    server_.port = port;
  }
  ~Clients() {
    // Destroying a host also frees its peers, so peers_ merely borrows its pointers. The server
    // gets no goodbye from this, and ENet ignores a null host left by a failed Add.
    for (ENetHost* h : hosts_) enet_host_destroy(h);
  }
  // A copy would hold the same hosts and destroy them a second time.
  Clients(const Clients&) = delete;
  Clients& operator=(const Clients&) = delete;

  /// Starts connecting one more client; returns its index.
  size_t Add() {
    ENetHost* host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    EXPECT_NE(host, nullptr);
    hosts_.push_back(host);
    // One entry goes into each of the parallel vectors, even when the host is null, so the
    // returned index fits them all.
    peers_.push_back(host ? enet_host_connect(host, &server_, kChannelCount, 0) : nullptr);
    connected.push_back(false);
    disconnected.push_back(false);
    received.emplace_back();
    return hosts_.size() - 1;
  }
  void Send(size_t client, std::vector<uint8_t> bytes) {
    // ENet copies the bytes into the packet, so the vector may be discarded afterwards. The packet
    // leaves with a later Service call.
    enet_peer_send(peers_[client], 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  }
  void Disconnect(size_t client) { enet_peer_disconnect(peers_[client], kEnetCloseCode); }
  void Service() {
    for (size_t i = 0; i < hosts_.size(); ++i) ServiceOne(i);
  }
  void ServiceOne(size_t i) {
    {
      ENetEvent e;
      // A timeout of 0 takes what is there without waiting, so one idle client doesn't hold up the
      // others.
      for (int n = 0; n < 1000 && hosts_[i] && enet_host_service(hosts_[i], &e, 0) > 0; ++n) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) connected[i] = true;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected[i] = true;
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
          received[i].emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
          enet_packet_destroy(e.packet);
        }
      }
    }
  }
  size_t Size() const { return hosts_.size(); }

  std::vector<bool> connected;
  std::vector<bool> disconnected;
  std::vector<std::vector<std::vector<uint8_t>>> received;

 private:
  ENetAddress server_{};
  std::vector<ENetHost*> hosts_;
  std::vector<ENetPeer*> peers_;
};

/// One serving pass after another, each event handed to `onEvent`, until `done` holds (at most `seconds`).
bool PumpUntil(ThreadedEnetServerTransport& transport, Clients& clients,
               const std::function<void(const TransportEvent&)>& onEvent, const std::function<bool()>& done,
               double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // Transport and clients share this thread, so a pass has to serve both. Polling until empty
    // lets `onEvent` queue its replies before the clients are serviced.
    transport.Wait(1);
    TransportEvent event;
    while (transport.Poll(event)) onEvent(event);
    clients.Service();
  }
  return done();
}

std::unique_ptr<ThreadedEnetServerTransport> OpenTransport(uint16_t port = 0) {
  auto opened = ThreadedEnetServerTransport::Open("127.0.0.1", port, 64, kIoThreads);
  // ASSERT can't be used in a function that returns a value, so a failure is recorded here and the
  // null result is left for the caller to check.
  EXPECT_TRUE(opened.Ok()) << opened.Error();
  return opened ? std::move(opened.Value()) : nullptr;
}

}  // namespace

TEST(ThreadedEnetServerTransport, RelaysAmongClientsOnEveryHostInOrderWithIdsFromOneCounter) {
  constexpr size_t kClients = 24;
  constexpr uint8_t kPackets = 10;
  auto transport = OpenTransport();
  ASSERT_NE(transport, nullptr);
  ASSERT_NE(transport->Port(), 0);
  EXPECT_EQ(transport->Threads(), kIoThreads);
  Clients clients(transport->Port());
  for (size_t i = 0; i < kClients; ++i) clients.Add();

  // The test plays the core: every packet goes to every client, one SendToMany over all the hosts.
  std::vector<ConnectionId> ids;
  auto relay = [&](const TransportEvent& e) {
    if (e.kind == TransportEvent::Kind::Connected) ids.push_back(e.peer);
    if (e.kind == TransportEvent::Kind::Received) transport->SendToMany(ids, e.channel, e.data);
  };
  const auto allConnected = [&] {
    return ids.size() == kClients &&
           std::all_of(clients.connected.begin(), clients.connected.end(), [](bool c) { return c; });
  };
  ASSERT_TRUE(PumpUntil(*transport, clients, relay, allConnected));
  std::vector<ConnectionId> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  std::vector<ConnectionId> expected(kClients);
  std::iota(expected.begin(), expected.end(), ConnectionId{1});
  EXPECT_EQ(sorted, expected);

  for (uint8_t seq = 0; seq < kPackets; ++seq) {
    for (size_t c = 0; c < kClients; ++c) clients.Send(c, {static_cast<uint8_t>(c), seq});
  }
  const auto allReceived = [&] {
    return std::all_of(clients.received.begin(), clients.received.end(),
                       [&](const auto& got) { return got.size() >= kClients * kPackets; });
  };
  ASSERT_TRUE(PumpUntil(*transport, clients, relay, allReceived));
  for (size_t c = 0; c < kClients; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(clients.received[c].size(), kClients * kPackets);
    std::vector<int> next(kClients, 0);
    for (const auto& packet : clients.received[c]) {
      ASSERT_EQ(packet.size(), 2u);
      ASSERT_LT(packet[0], kClients);
      EXPECT_EQ(packet[1], next[packet[0]]) << "from client " << int(packet[0]);
      next[packet[0]] = packet[1] + 1;
    }
  }
}

TEST(ThreadedEnetServerTransport, ReportsAClientsDisconnectButNotOneItAskedFor) {
  auto transport = OpenTransport();
  ASSERT_NE(transport, nullptr);
  Clients clients(transport->Port());
  std::vector<TransportEvent> events;
  auto record = [&](const TransportEvent& e) { events.push_back(e); };
  auto connectOne = [&]() -> ConnectionId {
    const size_t index = clients.Add();
    const size_t before = events.size();
    EXPECT_TRUE(
        PumpUntil(*transport, clients, record, [&] { return clients.connected[index] && events.size() > before; }));
    return events.size() > before && events.back().kind == TransportEvent::Kind::Connected ? events.back().peer : 0;
  };
  const ConnectionId leaver = connectOne();
  const ConnectionId dropped = connectOne();
  ASSERT_NE(leaver, 0u);
  ASSERT_NE(dropped, 0u);
  ASSERT_NE(leaver, dropped);
  events.clear();

  // The client leaves: its own disconnect, reported as its request.
  clients.Disconnect(0);
  ASSERT_TRUE(PumpUntil(*transport, clients, record, [&] { return !events.empty(); }));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, TransportEvent::Kind::Disconnected);
  EXPECT_EQ(events[0].peer, leaver);
  EXPECT_EQ(events[0].cause, DisconnectCause::ClientRequest);
  events.clear();

  // The server closes: what was queued first arrives, then the disconnect; nothing is reported here,
  // and later sends to it are dropped.
  const std::vector<uint8_t> goodbye{'b', 'y', 'e'};
  transport->Send(dropped, Channel::Reliable, goodbye);
  transport->Disconnect(dropped);
  transport->Send(dropped, Channel::Reliable, goodbye);
  ASSERT_TRUE(PumpUntil(*transport, clients, record, [&] { return static_cast<bool>(clients.disconnected[1]); }));
  EXPECT_EQ(clients.received[1], std::vector<std::vector<uint8_t>>{goodbye});
  PumpUntil(*transport, clients, record, [] { return false; }, 0.2);
  EXPECT_TRUE(events.empty()) << "event for peer " << events.front().peer;
}

TEST(ThreadedEnetServerTransport, DisconnectAllNowTellsEveryClientAndCountsThePeersDown) {
  constexpr size_t kClients = 12;
  auto transport = OpenTransport();
  ASSERT_NE(transport, nullptr);
  Clients clients(transport->Port());
  for (size_t i = 0; i < kClients; ++i) clients.Add();
  size_t connections = 0;
  auto count = [&](const TransportEvent& e) { connections += e.kind == TransportEvent::Kind::Connected ? 1 : 0; };
  ASSERT_TRUE(PumpUntil(*transport, clients, count, [&] { return connections == kClients; }));
  EXPECT_GE(transport->LivePeers(), kClients);

  transport->DisconnectAllNow();
  const auto allTold = [&] {
    return std::all_of(clients.disconnected.begin(), clients.disconnected.end(), [](bool d) { return d; });
  };
  // Pumping goes on because the clients must still read the disconnect and answer it before the
  // peers count down. The two checks after it tell which half of the condition failed.
  EXPECT_TRUE(PumpUntil(*transport, clients, count, [&] { return allTold() && transport->LivePeers() == 0; }));
  EXPECT_TRUE(allTold());
  EXPECT_EQ(transport->LivePeers(), 0u);
}

TEST(ThreadedEnetServerTransport, RefusesAPortHeldEvenBySocketsThatShareIt) {
  // A foreign socket with SO_REUSEPORT would admit more of the same; the first host binds alone, so
  // the port is refused instead of split with a stranger.
  const int foreign = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(foreign, 0);
  const int one = 1;
  ASSERT_EQ(setsockopt(foreign, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one), 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in `address` is still zero, so the kernel picks one. The getsockname call below
  // writes it back into `address`, which the last bind of this test uses again.
  ASSERT_EQ(bind(foreign, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(foreign, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const uint16_t port = ntohs(address.sin_port);

  auto threaded = ThreadedEnetServerTransport::Open("127.0.0.1", port, 64, kIoThreads);
  ASSERT_FALSE(threaded.Ok());
  EXPECT_EQ(threaded.Error(), "cannot bind UDP 127.0.0.1:" + std::to_string(port));
  auto single = EnetServerTransport::Open("127.0.0.1", port, 64);
  ASSERT_FALSE(single.Ok());
  close(foreign);

  // Once free, the port is taken by every host of the group, and a plain socket is refused.
  auto group = EnetServerTransport::OpenGroup("127.0.0.1", port, 64, kIoThreads);
  ASSERT_TRUE(group.Ok()) << group.Error();
  ASSERT_EQ(group.Value().size(), kIoThreads);
  for (const auto& host : group.Value()) EXPECT_EQ(host->Port(), port);
  // This socket leaves SO_REUSEPORT unset. Sharing needs the option on every socket involved, so
  // its bind fails although the group's hosts share the port among themselves.
  const int late = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(late, 0);
  EXPECT_NE(bind(late, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(late);
}
