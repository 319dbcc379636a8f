// What one client may hold of the server: connections (in all and per address), time in no room and no
// lobby, bytes queued to it; and how soon a silent peer is noticed. On the loopback network.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/support/LoopbackHarness.h"

using namespace Net;
using namespace NetTest;

namespace {

constexpr uint32_t kAddressA = 0xC0A80001;  // 192.168.0.1
constexpr uint32_t kAddressB = 0xC0A80002;

/// A RoomClient the harness does not service: the test decides when it reads.
struct Unserviced {
  Unserviced(LoopbackHarness& h, const std::string& name, uint32_t address = 0)
      : client(h.Net().ClientFactory(address), h.Net().Clock()) {
    client.SetListener(&events);
    client.SetLocalName(name);
  }
  /// Services it along with the harness until `done` holds (bounded).
  bool RunUntil(LoopbackHarness& h, const std::function<bool()>& done, double seconds = 2.0) {
    // The client is serviced just before each look at `done`, so the condition sees what has
    // arrived by then. False means the time ran out first.
    return h.RunUntil([&] {
      client.Service();
      return done();
    }, seconds);
  }
  RoomClient client;
  RecordingListener events;
};

}  // namespace

TEST(ConnectionLimits, TheServerTakesSoManyConnectionsAndTurnsTheNextAwayCleanly) {
  ServerConfig config;
  config.maxConnections = 3;
  LoopbackHarness h({}, config);
  // Held by pointer because each client keeps the address of its own `events`; objects stored
  // directly in the vector would move when it grows.
  std::vector<std::unique_ptr<Unserviced>> clients;
  for (int i = 0; i < 4; ++i) {
    auto& c = *clients.emplace_back(std::make_unique<Unserviced>(h, "C" + std::to_string(i)));
    c.client.Connect("0.1");
    // Waits for either outcome. Waiting for IsConnected instead would use up the whole time limit
    // on the client that is refused.
    c.RunUntil(h, [&] { return c.client.GetConnectionState() != ConnectionState::Connecting; });
  }
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(clients[i]->client.IsConnected()) << i;
  EXPECT_TRUE(clients[3]->events.Saw("disconnected server full"));
  EXPECT_EQ(h.Server().Stats().connections, 3u);
  // A refused connection still uses up a number, #4 in the log line below, but does not count
  // among the connections held.
  EXPECT_EQ(h.Server().Stats().refusedConnections, 1u);
  EXPECT_TRUE(h.ServerLogged("refused connection #4 from 10.0.0.4: the server has 3 connections, its most"));
  // A place freed is taken again.
  clients[0]->client.Disconnect();
  // The server has to learn of the disconnect before the retry, or it would still count three
  // connections.
  h.Run(0.1);
  clients[3]->client.Connect("0.1");
  EXPECT_TRUE(clients[3]->RunUntil(h, [&] { return clients[3]->client.IsConnected(); }));
}

TEST(ConnectionLimits, OneAddressHoldsSoManyConnectionsAndOthersStillGetIn) {
  ServerConfig config;
  config.maxConnectionsPerAddress = 2;
  LoopbackHarness h({}, config);
  // The cases build on each other in one harness, so their order matters: the first two fill the
  // quota of address A, the third goes over it, and the last two come from other addresses and are
  // not affected.
  struct Case {
    uint32_t address;
    bool taken;
  } cases[] = {{kAddressA, true}, {kAddressA, true}, {kAddressA, false}, {kAddressB, true}, {0, true}};
  std::vector<std::unique_ptr<Unserviced>> clients;
  for (const auto& c : cases) {
    auto& u = *clients.emplace_back(std::make_unique<Unserviced>(h, "C", c.address));
    u.client.Connect("0.1");
    u.RunUntil(h, [&] { return u.client.GetConnectionState() != ConnectionState::Connecting; });
    EXPECT_EQ(u.client.IsConnected(), c.taken) << clients.size();
    EXPECT_EQ(u.events.Saw("disconnected too many connections from the address"), !c.taken);
  }
  EXPECT_TRUE(h.ServerLogged("refused connection #3 from 192.168.0.1: 2 connections from the address"));
  // Frees one of the two places of address A. The client refused earlier comes from the same
  // address and can now take it.
  clients[1]->client.Disconnect();
  h.Run(0.1);
  clients[2]->client.Connect("0.1");
  EXPECT_TRUE(clients[2]->RunUntil(h, [&] { return clients[2]->client.IsConnected(); }));
}

TEST(ConnectionLimits, AConnectionInNoRoomAndNoLobbyExpires) {
  ServerConfig config;
  config.idleTimeout = 5.0;
  LoopbackHarness h({}, config);
  // Of the four, only this one starts out in neither a room nor the lobby.
  Peer& idle = h.Connect("Idle");
  Peer& lobby = h.Connect("Lobby", "0.1", true);
  Peer& host = h.Creator("Host", "r");
  Peer& leaver = h.Joiner("Leaver", "r");
  h.Run(3.0);
  leaver.client->LeaveRoom();  // idle from now on
  // Idle has now waited at least 5.5 s, past the 5 s limit, but Leaver only 2.5 s: its time counts
  // from leaving the room, not from connecting.
  h.Run(2.5);
  EXPECT_TRUE(idle.events.Saw("disconnected idle"));
  EXPECT_TRUE(h.ServerLogged("dropping 'Idle' (#1): in no room and no lobby for too long"));
  EXPECT_TRUE(leaver.client->IsConnected());
  // Leaver reaches 2.5 + 3.6 = 6.1 s, more than the 5 s limit and a full second between looks
  // together.
  h.Run(3.6);  // the timeout, plus the server's once-a-second look
  EXPECT_TRUE(leaver.events.Saw("disconnected idle"));
  EXPECT_TRUE(lobby.client->IsConnected());
  EXPECT_TRUE(host.client->InRoom());
}

TEST(ConnectionLimits, AReaderThatDoesNotTakeWhatIsQueuedIsDroppedAtTheBoundAndItsQueueFreed) {
  struct Case {
    const char* name;
    int calls;
    bool dropped;
  } cases[] = {{"below the bound", 40, false}, {"past the bound", 80, true}};
  // A new harness for each case restarts the numbering, so Talker is always #1 and Deaf #2, as the
  // log line and QueuedToClient(2) expect.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerConfig config;
    // 65536 bytes. Calls of 1000 bytes and a little more stay below that at 40 and pass it at 80.
    config.maxQueuedBytes = 64 * 1024;
    LoopbackHarness h({}, config);
    Peer& talker = h.Creator("Talker", "r");
    // Only RunUntil services this client. The plain h.Run calls further down move the server and
    // Talker but leave Deaf's link unread.
    Unserviced deaf(h, "Deaf");
    deaf.client.Connect("0.1");
    ASSERT_TRUE(deaf.RunUntil(h, [&] { return deaf.client.IsConnected(); }));
    deaf.client.JoinRoom("r");
    ASSERT_TRUE(deaf.RunUntil(h, [&] { return deaf.client.InRoom(); }));
    h.Run(0.1);
    const ValueArray kilobyte{Value(std::string(1000, 'x'))};
    // The deaf reader stops reading; 1 KB calls pile up on its link.
    for (int i = 0; i < c.calls; ++i) {
      talker.client->Rpc(7, "Chatter", RpcTarget::Others, kilobyte);
      h.Run(0.02);
    }
    h.Run(0.1);
    EXPECT_EQ(h.ServerLogged("dropping 'Deaf' (#2): slow consumer"), c.dropped);
    EXPECT_EQ(h.Server().Stats().connections, c.dropped ? 1u : 2u);
    // The drop is also a departure from the room: Talker is left as the only player.
    EXPECT_EQ(talker.client->PlayerCount(), c.dropped ? 1 : 2);
    if (c.dropped) {
      EXPECT_EQ(h.Net().QueuedToClient(2), 0u);  // freed, not kept until a timeout
      EXPECT_EQ(h.Server().Stats().dropped, 1u);
    } else {
      // The payloads alone make 40,000 bytes; names and framing push the queue above that.
      EXPECT_GT(h.Net().QueuedToClient(2), 40u * 1000);
    }
    // The reader that reads again learns why, or gets all that was kept for it.
    deaf.client.Service();
    // Deaf reads its link here for the first time since joining, so the reason for the drop must
    // still reach it although its queue was freed.
    EXPECT_EQ(deaf.events.Saw("disconnected slow consumer"), c.dropped);
  }
}

TEST(ConnectionLimits, ASilentMasterIsNoticedAfterThePeerTimeoutAndHandsOver) {
  // Server and client each have a timeout of their own. The second case makes them differ, 1.5 and
  // 2.5 s, so that a side going by the other's value would fail the checks.
  struct Case {
    const char* name;
    double serverTimeout;
    double clientTimeout;
  } cases[] = {{"defaults", kDefaultPeerTimeout, kDefaultPeerTimeout}, {"shorter", 1.5, 2.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerConfig config;
    config.peerTimeout = c.serverTimeout;
    LoopbackSettings settings;
    settings.peerTimeout = c.clientTimeout;
    LoopbackHarness h(settings, config);
    Peer& ann = h.Creator("Ann", "r");
    Peer& bo = h.Joiner("Bo", "r");
    Peer& cy = h.Joiner("Cy", "r");
    h.Run(0.5);
    // Times are read from the loopback network's clock, the one the clients run on, so the limits
    // below can be as tight as two frames.
    const double silenced = h.Net().Clock().Now();
    // Nothing announces the end of the link, so both sides can only find out by their timeouts.
    h.Net().SilenceLink(1);  // Ann's: her machine died
    ASSERT_TRUE(h.RunUntil([&] { return bo.client->IsMaster(); }, 10.0));
    const double handOver = h.Net().Clock().Now() - silenced;
    EXPECT_GE(handOver, c.serverTimeout);
    EXPECT_LE(handOver, c.serverTimeout + 2 * LoopbackHarness::kFrame);
    // Bo is actor 2. Cy must name the same new master almost at once, not after a timeout of its
    // own.
    EXPECT_TRUE(h.RunUntil([&] { return cy.client->MasterActor() == 2; }, 0.1));
    EXPECT_TRUE(h.ServerLogged("'Ann' (#1) left room 'r' (timeout)"));
    // Ann's end notices too, after its own timeout.
    ASSERT_TRUE(h.RunUntil([&] { return !ann.client->IsConnected(); }, 10.0));
    // Measured from the moment of silence as well, not from the hand-over: in the second case Ann
    // gives up at about 2.5 s, a second after Bo took over.
    EXPECT_NEAR(h.Net().Clock().Now() - silenced, c.clientTimeout, 2 * LoopbackHarness::kFrame);
    EXPECT_TRUE(ann.events.Saw("disconnected timeout"));
  }
}
