// The in-process server on a free loopback port, as the client program starts it.

#include <enet/enet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "base/clock/SteadyClock.h"
#include "net/client/RoomClient.h"
#include "net/server/ServerHost.h"
#include "net/support/RecordingListener.h"
#include "net/transport/EnetClientTransport.h"
#include "net/transport/EnetLibrary.h"
#include "net/wire/MessageCodec.h"

using namespace Net;

namespace {

// Services the client on the calling thread until `done` holds or the time is up. The condition is
// tested before the first pass, so one that is already true costs no wait, and again after the
// loop, so one met by the last pass counts even if the deadline has gone by meanwhile.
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
  // The port is chosen at start, so clients can learn it from this result and not from the config.
  auto port = host.Start();
  ASSERT_TRUE(port.Ok()) << port.Error();
  EXPECT_NE(port.Value(), 0);
  EXPECT_EQ(host.Port(), port.Value());

  Base::SteadyClock clock;
  RoomClient client(EnetClientTransport::Factory("127.0.0.1", port.Value()), clock);
  NetTest::RecordingListener events;
  client.SetListener(&events);
  client.Connect("0.1");
  ASSERT_TRUE(ServiceUntil(client, [&] { return client.IsConnected(); }));
  client.CreateRoom("solo", {});
  ASSERT_TRUE(ServiceUntil(client, [&] { return client.InRoom(); }));
  // Waited for instead of read at once, because the host refreshes its statistics periodically and
  // they can lag behind what the client already knows.
  ASSERT_TRUE(ServiceUntil(client, [&] { return host.Stats().rooms == 1; }));
  EXPECT_TRUE(client.IsTimeSynced());
  EXPECT_LT(client.RoundTripTime(), 0.5);

  host.Stop();
  // Stop has returned, yet the client must still be serviced to read the goodbye; until then it
  // counts itself as connected and the listener has no line to find.
  ASSERT_TRUE(ServiceUntil(client, [&] { return !client.IsConnected(); }));
  EXPECT_TRUE(events.Saw("disconnected server shutdown"));
}

TEST(ServerHost, RefusesAnAddressItCannotBind) {
  struct Case {
    const char* address;
    const char* error;
  } cases[] = {{"not-an-address", "not an IPv4 address"}, {"192.0.2.1", "cannot bind UDP 192.0.2.1"}};
  // The two rows fail at different stages: the first text doesn't parse as an address, while the
  // second parses but lies in a range reserved for documentation, so no local interface is
  // expected to have it and the bind fails. The error column holds a fragment, which leaves the
  // rest of the message free to vary.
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
  ServerHostConfig config;
  config.server.maxConnectionsPerAddress = 0;  // all of them come from 127.0.0.1
  ServerHost host(config);
  auto port = host.Start();
  ASSERT_TRUE(port.Ok()) << port.Error();
  ASSERT_TRUE(EnsureEnetInitialized());
  ENetAddress server{};
  enet_address_set_host_ip(&server, "127.0.0.1");
  server.port = port.Value();
  // A null address makes a host that takes no incoming connections. Its peer count must cover
  // kClients, since enet_host_connect returns null once no free peer is left.
  ENetHost* clients = enet_host_create(nullptr, kClients, 2, 0, 0);
  ASSERT_NE(clients, nullptr);
  // Services the raw clients until the server counts `connections`.
  auto serviceUntil = [&](size_t connections) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host.Stats().connections != connections && std::chrono::steady_clock::now() < deadline) {
      ENetEvent e;
      // The wait of up to 1 ms for an event takes the place of a sleep, and the cap of 1000 events
      // lets a steady flow be interrupted to look at the count and the deadline again. A received
      // packet belongs to the receiver, so it is destroyed here or it would leak.
      for (int i = 0; i < 1000 && enet_host_service(clients, &e, 1) > 0; ++i) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      }
    }
    return host.Stats().connections;
  };
  // The server must count zero connections before the next round begins, so round 1 connects to a
  // host whose slots round 0 has filled and given back.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<ENetPeer*> peers;
    for (size_t i = 0; i < kClients; ++i) peers.push_back(enet_host_connect(clients, &server, 2, 0));
    EXPECT_EQ(serviceUntil(kClients), kClients);
    // This only queues the disconnects; the servicing in the wait below sends them and handles the
    // replies.
    for (ENetPeer* p : peers) enet_peer_disconnect(p, kEnetCloseCode);
    EXPECT_EQ(serviceUntil(0), 0u);
  }
  enet_host_destroy(clients);
  host.Stop();
}

// The same service with every thread count: one thread doing all, or the core plus I/O threads whose
// ENet hosts share the port (clients with their own sockets spread over them).
class ServerHostThreads : public ::testing::TestWithParam<size_t> {
 protected:
  // Defaults apart from the thread count, returned by value so that a test can adjust further
  // fields before it builds its host.
  ServerHostConfig Config() const {
    ServerHostConfig config;
    config.threads = GetParam();
    return config;
  }
};

TEST_P(ServerHostThreads, ServesRoomsAcrossItsThreadsAndTellsEveryClientOnStop) {
  constexpr int kRooms = 3;
  constexpr int kPerRoom = 4;
  std::vector<std::string> logged;
  Base::Log log(Base::LogLevel::Off);
  // Level Off on the log does not silence this sink: the checks at the end of the test rely on
  // lines arriving here. The sink filters for itself from Info upwards. It holds a reference to
  // `logged`, which is therefore declared before the log, and `logged` has no lock, so it is read
  // only after Stop has finished.
  log.AddSink([&](Base::LogLevel level, const std::string& line) {
    if (level >= Base::LogLevel::Info) logged.push_back(line);
  });
  ServerHost host(Config(), log);
  auto port = host.Start();
  ASSERT_TRUE(port.Ok()) << port.Error();
  EXPECT_EQ(host.Threads(), GetParam());

  Base::SteadyClock clock;
  struct Peer {
    Peer(uint16_t port, const Base::Clock& clock) : client(EnetClientTransport::Factory("127.0.0.1", port), clock) {}
    RoomClient client;
    NetTest::RecordingListener events;
  };
  // Held by pointer because SetListener receives the address of a member: a vector of plain Peer
  // objects would move them as it grows and leave the clients with stale listener addresses.
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    auto p = std::make_unique<Peer>(port.Value(), clock);
    p->client.SetListener(&p->events);
    p->client.SetLocalName("p" + std::to_string(i));
    p->client.Connect("0.1");
    peers.push_back(std::move(p));
  }
  // Services all clients in turn between two tests of `done`, since progress of one client can
  // depend on messages another has yet to send. As in ServiceUntil, the condition is tested a last
  // time after the deadline.
  auto serviceAll = [&](const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      for (auto& p : peers) p->client.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  // Builds a condition that holds when `test` holds for every peer. The returned lambda outlives
  // this call, so it copies `test`; `peers` belongs to the enclosing test and can be captured by
  // reference.
  auto all = [&](const std::function<bool(Peer&)>& test) {
    return [&, test] { return std::all_of(peers.begin(), peers.end(), [&](auto& p) { return test(*p); }); };
  };
  ASSERT_TRUE(serviceAll(all([](Peer& p) { return p.client.IsConnected(); })));
  // Peers 0, 4 and 8 create room0, room1 and room2. The wait that follows matters: joins travel on
  // other connections and could reach the server before the room exists.
  for (int r = 0; r < kRooms; ++r) peers[r * kPerRoom]->client.CreateRoom("room" + std::to_string(r), {});
  ASSERT_TRUE(serviceAll([&] {
    for (int r = 0; r < kRooms; ++r) {
      if (!peers[r * kPerRoom]->client.InRoom()) return false;
    }
    return true;
  }));
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    // Integer division picks the room: peers 1 to 3 join room0, 5 to 7 join room1 and 9 to 11 join
    // room2. The multiples of four are the creators and are skipped.
    if (i % kPerRoom != 0) peers[i]->client.JoinRoom("room" + std::to_string(i / kPerRoom));
  }
  // Waiting until each client sees four players means the calls below have a full room to reach,
  // which the exact counts further down depend on.
  ASSERT_TRUE(serviceAll(all([](Peer& p) { return p.client.InRoom() && p.client.PlayerCount() == kPerRoom; })));

  // Everyone calls the others of its room, one call sealed: each hears its room's three others, in
  // the order each sender sent.
  for (auto& p : peers) {
    // The caller's actor number travels as the argument, so the receiver can compare it with the
    // sender given in the call's info.
    p->client.Rpc(7, "Plain", RpcTarget::Others, {Value(p->client.LocalActor())});
    p->client.Rpc(7, "Sealed", RpcTarget::Others, {Value(p->client.LocalActor())}, /*encrypt=*/true);
  }
  // Two calls from each of three others make 6. Equality also rejects a surplus that has already
  // arrived, which a lower bound would let through.
  ASSERT_TRUE(serviceAll(all([](Peer& p) { return p.events.calls.size() == 2 * (kPerRoom - 1); })));
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    SCOPED_TRACE(i);
    // Order is checked per sender, as calls from different senders may interleave. With actors 1
    // to 4 in a room, actor 1 should end up with entries for 2, 3 and 4, each holding "Plain" and
    // then "Sealed".
    std::map<int32_t, std::vector<std::string>> bySender;
    for (const auto& call : peers[i]->events.calls) {
      ASSERT_EQ(call.args.size(), 1u);
      const int32_t* actor = call.args[0].Get<int32_t>();
      ASSERT_NE(actor, nullptr);
      EXPECT_EQ(*actor, call.info.sender);
      bySender[call.info.sender].push_back(call.method);
    }
    EXPECT_EQ(bySender.size(), static_cast<size_t>(kPerRoom - 1));
    EXPECT_FALSE(bySender.contains(peers[i]->client.LocalActor()));
    for (const auto& [sender, methods] : bySender) EXPECT_THAT(methods, ::testing::ElementsAre("Plain", "Sealed"));
  }
  EXPECT_TRUE(serviceAll([&] { return host.Stats().rooms == static_cast<uint64_t>(kRooms); }));  // refreshed each 0.1 s

  // Stop on another thread while the clients keep being serviced, so they acknowledge the goodbye.
  std::thread stopper([&] { host.Stop(); });
  // The result is kept until after the join. A failing ASSERT returns from the test at once, and
  // destroying a thread that is still joinable would terminate the whole program.
  const bool allTold = serviceAll(all([](Peer& p) { return !p.client.IsConnected(); }));
  stopper.join();
  ASSERT_TRUE(allTold);
  for (auto& p : peers) EXPECT_TRUE(p->events.Saw("disconnected server shutdown"));

  // Connection ids come from one counter across the hosts: 1..12, each once.
  std::set<std::string> labels;
  for (const auto& line : logged) {
    if (line.find("connected with game version") != std::string::npos) {
      const size_t hash = line.find("(#");
      ASSERT_NE(hash, std::string::npos) << line;
      // Cuts out the text between "(#" and the next ")". For "(#12)" starting at position 5 the
      // bracket closes at 9, so the cut starts at 7 and takes 9 - 5 - 2 = 2 characters.
      labels.insert(line.substr(hash + 2, line.find(')', hash) - hash - 2));
    }
  }
  std::set<std::string> expected;
  for (int i = 1; i <= kRooms * kPerRoom; ++i) expected.insert(std::to_string(i));
  EXPECT_EQ(labels, expected);
  ASSERT_FALSE(logged.empty());
  // Checking the first and last entries shows that nothing from Info upwards was logged before the
  // port was open or after the stop. The ASSERT above is needed because front and back are
  // undefined on an empty vector.
  EXPECT_EQ(logged.front(), "listening on 127.0.0.1:" + std::to_string(port.Value()));
  EXPECT_EQ(logged.back(), "stopped");
}

// A raw ENet client plays the flooder, and the events it gets back are the evidence: Refused
// replies, a Disconnecting message that names the cause, then the disconnect itself.
TEST_P(ServerHostThreads, DropsAFlooderAfterItsRefusalsWithTheCause) {
  ServerHost host(Config());
  auto port = host.Start();
  ASSERT_TRUE(port.Ok()) << port.Error();
  ASSERT_TRUE(EnsureEnetInitialized());
  ENetAddress server{};
  enet_address_set_host_ip(&server, "127.0.0.1");
  server.port = port.Value();
  ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
  ASSERT_NE(client, nullptr);
  ENetPeer* peer = enet_host_connect(client, &server, 2, 0);
  ASSERT_NE(peer, nullptr);

  bool connected = false;
  bool disconnected = false;
  size_t refusals = 0;
  std::optional<DisconnectCause> told;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!disconnected && std::chrono::steady_clock::now() < deadline) {
    ENetEvent e;
    for (int i = 0; i < 1000 && enet_host_service(client, &e, 1) > 0; ++i) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        connected = true;
        // Unknown messages: each one is refused and counted as a strike.
        const uint8_t junk = 0xEE;
        // Nothing more is sent later, so this one burst has to exceed the strikes the default
        // config tolerates.
        for (int n = 0; n < 400; ++n) {
          enet_peer_send(peer, 0, enet_packet_create(&junk, 1, ENET_PACKET_FLAG_RELIABLE));
        }
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        // The span points into the packet's own memory, so decoding and copying out the cause must
        // come before the packet is destroyed.
        auto message = MessageCodec::DecodeServer(std::span<const uint8_t>(e.packet->data, e.packet->dataLength));
        if (message && std::holds_alternative<Msg::Refused>(message.Value())) ++refusals;
        if (message && std::holds_alternative<Msg::Disconnecting>(message.Value())) {
          told = std::get<Msg::Disconnecting>(message.Value()).cause;
        }
        enet_packet_destroy(e.packet);
      } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
        disconnected = true;
        // Leaves just the inner loop; the flag set above ends the outer one.
        break;
      }
    }
  }
  enet_host_destroy(client);
  EXPECT_TRUE(connected);
  EXPECT_TRUE(disconnected);
  ASSERT_TRUE(told.has_value());
  EXPECT_EQ(*told, DisconnectCause::Flooding);
  EXPECT_GT(refusals, 0u);
  // The client host is gone by now and needs no servicing; this wait is for the host's statistics
  // to catch up with the drop.
  const auto statsDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (host.Stats().dropped == 0 && std::chrono::steady_clock::now() < statsDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(host.Stats().dropped, 1u);
  host.Stop();
}

TEST_P(ServerHostThreads, NoticesASilentClientWithinItsPeerTimeout) {
  ServerHostConfig config = Config();
  config.server.peerTimeout = 1.0;
  ServerHost host(config);
  auto port = host.Start();
  ASSERT_TRUE(port.Ok()) << port.Error();
  ASSERT_TRUE(EnsureEnetInitialized());
  ENetAddress server{};
  enet_address_set_host_ip(&server, "127.0.0.1");
  server.port = port.Value();
  ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
  ASSERT_NE(client, nullptr);
  ASSERT_NE(enet_host_connect(client, &server, 2, 0), nullptr);
  ENetEvent e;
  const auto connectDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool connected = false;
  while (!connected && std::chrono::steady_clock::now() < connectDeadline) {
    connected = enet_host_service(client, &e, 5) > 0 && e.type == ENET_EVENT_TYPE_CONNECT;
  }
  ASSERT_TRUE(connected);
  // `service` decides whether the client still takes part: true until the server has counted it,
  // false afterwards so that the server's timeout can run out.
  auto countUntil = [&](size_t connections, double seconds, bool service) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (host.Stats().connections != connections && std::chrono::steady_clock::now() < deadline) {
      if (service) enet_host_service(client, &e, 0);  // sends the acknowledgement that completes the connection
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return host.Stats().connections == connections;
  };
  ASSERT_TRUE(countUntil(1, 2.0, true));
  // The client goes silent (never serviced again): gone within the timeout, a keep-alive's half second and
  // the stats' refresh, where ENet's own default takes 5 to 30 s.
  EXPECT_TRUE(countUntil(0, 3.0, false));
  enet_host_destroy(client);
  host.Stop();
}

TEST_P(ServerHostThreads, DropsAReaderThatTakesNothingAtTheOutputBound) {
  ServerHostConfig config = Config();
  config.server.maxQueuedBytes = 128 * 1024;
  config.server.peerTimeout = 30.0;  // so the bound, not the timeout, ends it
  ServerHost host(config);
  auto port = host.Start();
  ASSERT_TRUE(port.Ok()) << port.Error();
  Base::SteadyClock clock;
  RoomClient talker(EnetClientTransport::Factory("127.0.0.1", port.Value()), clock);
  RoomClient deaf(EnetClientTransport::Factory("127.0.0.1", port.Value()), clock);
  NetTest::RecordingListener talkerEvents;
  talker.SetListener(&talkerEvents);
  for (RoomClient* c : {&talker, &deaf}) {
    c->Connect("0.1");
    ASSERT_TRUE(ServiceUntil(*c, [&] { return c->IsConnected(); }));
  }
  talker.CreateRoom("r", {});
  ASSERT_TRUE(ServiceUntil(talker, [&] { return talker.InRoom(); }));
  deaf.JoinRoom("r");
  ASSERT_TRUE(ServiceUntil(deaf, [&] { return deaf.InRoom(); }));
  // Without this wait the final check for a count of 1 could pass before the talker had even heard
  // of the second player, and would prove nothing.
  ASSERT_TRUE(ServiceUntil(talker, [&] { return talker.PlayerCount() == 2; }));
  // From here the deaf reader is never serviced: it acknowledges nothing, and what the server sends it stays queued.
  const ValueArray kilobyte{Value(std::string(1000, 'x'))};
  // The bound is 128 * 1024 = 131072 bytes, about 131 payloads of 1000 bytes, so 300 tries leave
  // ample room to pass it. The loop stops early once the drop shows in the statistics.
  for (int i = 0; i < 300 && host.Stats().dropped == 0; ++i) {
    talker.Rpc(7, "Chatter", RpcTarget::Others, kilobyte);
    talker.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The talker sees the drop as a player leaving its room, while its own connection stays up, as
  // the count of 1 below confirms.
  EXPECT_TRUE(ServiceUntil(talker, [&] { return talker.PlayerCount() == 1; }));
  EXPECT_EQ(host.Stats().dropped, 1u);
  EXPECT_EQ(host.Stats().connections, 1u);
  host.Stop();
}

// The mirror image of the silent client test: a bare ENet host stands in for the server, and the
// transport is polled directly without a RoomClient.
TEST(EnetClientTransport, NoticesASilentServerWithinItsPeerTimeout) {
  ASSERT_TRUE(EnsureEnetInitialized());
  ENetAddress bind{};
  enet_address_set_host_ip(&bind, "127.0.0.1");
  bind.port = 0;
  ENetHost* server = enet_host_create(&bind, 1, 2, 0, 0);
  ASSERT_NE(server, nullptr);
  ENetAddress bound{};
  // The bind used port 0, so the system picked the port and the socket has to be asked for it.
  enet_socket_get_address(server->socket, &bound);
  EnetClientTransport client("127.0.0.1", bound.port, 1.0);
  TransportEvent event;
  bool connected = false;
  const auto connectDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!connected && std::chrono::steady_clock::now() < connectDeadline) {
    ENetEvent e;
    enet_host_service(server, &e, 2);
    // Both ends run on this thread in alternation: the server must be serviced to answer the
    // handshake, and Poll moves the client along. Leaving out one of them would stall the
    // connection.
    connected = client.Poll(event) && event.kind == TransportEvent::Kind::Connected;
  }
  ASSERT_TRUE(connected);
  // The server goes silent (never serviced again).
  std::optional<DisconnectCause> lost;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!lost && std::chrono::steady_clock::now() < deadline) {
    // Other events are skipped, and the loop's limit of 3 s leaves slack above the 1.0 given to
    // the transport.
    if (client.Poll(event) && event.kind == TransportEvent::Kind::Disconnected) lost = event.cause;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(lost.has_value());
  EXPECT_EQ(*lost, DisconnectCause::Timeout);
  enet_host_destroy(server);
}

TEST_P(ServerHostThreads, RefusesAPortAnotherServerHolds) {
  ServerHost first(Config());
  // Open is enough to hold the port; neither host is started in this test.
  auto port = first.Open();
  ASSERT_TRUE(port.Ok()) << port.Error();
  // Together with the suite's parameter this covers four pairings of thread counts. Three against
  // three is the telling one: hosts that share a port within their own group must still be refused
  // by another group's.
  for (size_t threads : {size_t{1}, size_t{3}}) {
    SCOPED_TRACE(threads);
    ServerHostConfig config;
    config.port = port.Value();
    config.threads = threads;
    ServerHost second(config);
    auto taken = second.Open();
    ASSERT_FALSE(taken.Ok());
    EXPECT_NE(taken.Error().find("cannot bind UDP 127.0.0.1:" + std::to_string(port.Value())), std::string::npos)
        << taken.Error();
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, ServerHostThreads, ::testing::Values(size_t{1}, size_t{3}),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           // GoogleTest demands unique names, and any count other than 1 is called
                           // ThreeThreads here, so adding 4 beside 3 would need a new name as
                           // well.
                           return info.param == 1 ? std::string("OneThread") : std::string("ThreeThreads");
                         });
