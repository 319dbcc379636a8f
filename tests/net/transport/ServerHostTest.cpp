// The in-process server on a free loopback port, as the client program starts it.

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "net/SteadyClock.h"
#include "net/client/RoomClient.h"
#include "net/server/ServerHost.h"
#include "net/support/RecordingListener.h"
#include "net/transport/EnetClientTransport.h"
#include "net/transport/EnetLibrary.h"

using namespace Net;

namespace {

bool ServiceUntil(RoomClient& client, const std::function<bool()>& done, double seconds = 5.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    client.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace

TEST(ServerHost, StartsOnAFreePortServesAClientAndStops) {
  ServerHost host(ServerHostConfig{});
  auto port = host.Start();
  ASSERT_TRUE(port.Ok()) << port.Error();
  EXPECT_NE(port.Value(), 0);
  EXPECT_EQ(host.Port(), port.Value());

  SteadyClock clock;
  RoomClient client(EnetClientTransport::Factory("127.0.0.1", port.Value()), clock);
  NetTest::RecordingListener events;
  client.SetListener(&events);
  client.Connect("0.1");
  ASSERT_TRUE(ServiceUntil(client, [&] { return client.IsConnected(); }));
  client.CreateRoom("solo", {});
  ASSERT_TRUE(ServiceUntil(client, [&] { return client.InRoom(); }));
  ASSERT_TRUE(ServiceUntil(client, [&] { return host.Stats().rooms == 1; }));
  EXPECT_TRUE(client.IsTimeSynced());
  EXPECT_LT(client.RoundTripTime(), 0.5);

  host.Stop();
  ASSERT_TRUE(ServiceUntil(client, [&] { return !client.IsConnected(); }));
  EXPECT_TRUE(events.Saw("disconnected server shutdown"));
}

TEST(ServerHost, RefusesAnAddressItCannotBind) {
  struct Case {
    const char* address;
    const char* error;
  } cases[] = {{"not-an-address", "not an IPv4 address"}, {"192.0.2.1", "cannot bind UDP 192.0.2.1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    ServerHostConfig config;
    config.bindAddress = c.address;
    ServerHost host(config);
    auto port = host.Start();
    ASSERT_FALSE(port.Ok());
    EXPECT_NE(port.Error().find(c.error), std::string::npos) << port.Error();
  }
}

TEST(ServerHost, AcceptsMoreClientsThanItsSparePeerSlotsAndReusesFreedSlots) {
  // The transport shows ENet only the peer slots in use plus a margin of spares; connections beyond
  // the margin must still get in, and slots freed by leavers must be found again.
  constexpr size_t kClients = 300;
  ServerHost host(ServerHostConfig{});
  auto port = host.Start();
  ASSERT_TRUE(port.Ok()) << port.Error();
  ASSERT_TRUE(EnsureEnetInitialized());
  ENetAddress server{};
  enet_address_set_host_ip(&server, "127.0.0.1");
  server.port = port.Value();
  ENetHost* clients = enet_host_create(nullptr, kClients, 2, 0, 0);
  ASSERT_NE(clients, nullptr);
  // Services the raw clients until the server counts `connections`.
  auto serviceUntil = [&](size_t connections) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host.Stats().connections != connections && std::chrono::steady_clock::now() < deadline) {
      ENetEvent e;
      for (int i = 0; i < 1000 && enet_host_service(clients, &e, 1) > 0; ++i) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      }
    }
    return host.Stats().connections;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<ENetPeer*> peers;
    for (size_t i = 0; i < kClients; ++i) peers.push_back(enet_host_connect(clients, &server, 2, 0));
    EXPECT_EQ(serviceUntil(kClients), kClients);
    for (ENetPeer* p : peers) enet_peer_disconnect(p, kEnetCloseCode);
    EXPECT_EQ(serviceUntil(0), 0u);
  }
  enet_host_destroy(clients);
  host.Stop();
}
