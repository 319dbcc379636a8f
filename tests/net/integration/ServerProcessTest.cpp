// Four ENet clients against the real orvane-server on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <thread>

#include "base/clock/SteadyClock.h"
#include "net/client/RoomClient.h"
#include "net/support/RecordingListener.h"
#include "net/transport/EnetClientTransport.h"
#include "support/ServerProcess.h"

using namespace Net;
using namespace NetTest;

namespace {

// Joins a client to the listener that records its events. The client is given the address of
// events, so a UdpPeer has to stay where it was built; the tests keep them as locals and pass
// pointers.
struct UdpPeer {
  UdpPeer(const std::string& name, uint16_t port, const Base::Clock& clock)
      : client(EnetClientTransport::Factory("127.0.0.1", port), clock) {
    client.SetListener(&events);
    client.SetLocalName(name);
  }
  RoomClient client;
  RecordingListener events;
};

// Waits by servicing all its clients in turn, including those the condition doesn't look at, so
// that they go on handling messages while another one is awaited.
class Pump {
 public:
  explicit Pump(std::vector<UdpPeer*> peers) : peers_(std::move(peers)) {}
  /// Services every client until `done` holds, for at most `seconds` of wall time.
  bool Until(const std::function<bool()>& done, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the first round, so one that already holds costs no time.
    // After a timeout it is tested once more, so that a result of the last round still counts.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      for (UdpPeer* p : peers_) p->client.Service();
      // The short sleep keeps the wait from taking up a whole processor core.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

 private:
  std::vector<UdpPeer*> peers_;
};

}  // namespace

TEST(ServerProcess, FourClientsPlayARoundOverUdp) {
  ServerProcess server;
  ASSERT_TRUE(server.Running());
  const uint16_t port = server.Port();
  ASSERT_NE(port, 0) << "no listening line";

  Base::SteadyClock clock;
  UdpPeer a("Ann", port, clock), b("Bo", port, clock), c("Cy", port, clock), d("Di", port, clock);
  std::vector<UdpPeer*> all{&a, &b, &c, &d};
  Pump pump(all);
  // One after another, so that the connection numbers in the log follow the names whatever the server's threads.
  for (UdpPeer* p : all) {
    p->client.Connect("0.1");
    ASSERT_TRUE(pump.Until([&] { return p->client.IsConnected(); }));
  }

  // Join random: the first finds nothing and creates the room; the others find it.
  const Hashtable expected{{"isInMatchmaking", Value(true)}, {"map", Value(int32_t{1})}};
  a.client.JoinRandomRoom(expected);
  // The failure has to arrive before the room is created: it shows that the search ran and found
  // nothing.
  ASSERT_TRUE(pump.Until([&] { return a.events.Saw("joinRandomFailed no matching room"); }));
  RoomOptions options;
  options.maxPlayers = 4;
  // Both expected properties are here with equal values. The extra "started" doesn't keep the room
  // from matching, nor does "map" being left out of the lobby keys.
  options.props = {{"started", Value(false)}, {"map", Value(int32_t{1})}, {"isInMatchmaking", Value(true)}};
  options.lobbyKeys = {"isInMatchmaking"};
  a.client.CreateRoom("", options);
  ASSERT_TRUE(pump.Until([&] { return a.client.InRoom(); }));
  // Joining in turn makes Bo actor 2, Cy actor 3 and Di actor 4; the later checks rely on these
  // numbers.
  for (UdpPeer* p : {&b, &c, &d}) {
    p->client.JoinRandomRoom(expected);
    ASSERT_TRUE(pump.Until([&] { return p->client.InRoom(); }));
  }
  ASSERT_TRUE(pump.Until([&] { return a.client.PlayerCount() == 4; }));
  EXPECT_EQ(d.client.RoomName(), a.client.RoomName());

  // Properties.
  a.client.SetRoomProperties({{"gameStartsIn", Value(a.client.ServerTime() + 3.0)}});
  d.client.SetPlayerProperties(d.client.LocalActor(), {{"score", Value(int32_t{0})}});
  // Cy changed neither property, so seeing both shows that the changes of Ann and Di reach a third
  // client. FindPlayer(4) is tested before its properties are read.
  ASSERT_TRUE(pump.Until([&] {
    return FindAs<double>(c.client.RoomProperties(), "gameStartsIn") && c.client.FindPlayer(4) &&
           FindAs<int32_t>(c.client.FindPlayer(4)->props, "score");
  }));

  // One remote call of each target, on a scene object.
  b.client.Rpc(5, "All", RpcTarget::All, {Value(int32_t{1})});
  b.client.Rpc(5, "Others", RpcTarget::Others, {});
  b.client.Rpc(5, "ViaServer", RpcTarget::AllViaServer, {}, /*encrypt=*/true);
  b.client.Rpc(5, "Buffered", RpcTarget::AllBuffered, {Value("x")});
  // Bo sent the calls and doesn't get "Others", so three arrive there and four at Ann.
  ASSERT_TRUE(pump.Until([&] { return b.events.calls.size() == 3 && a.events.calls.size() == 4; }));
  // On the sender, All and AllBuffered run at once, while AllViaServer waits for the way through
  // the server. So "ViaServer" comes last here though it was sent before "Buffered"; Ann sees the
  // order of sending.
  EXPECT_THAT(b.events.CallNames(), ::testing::ElementsAre("All", "Buffered", "ViaServer"));
  EXPECT_THAT(a.events.CallNames(), ::testing::ElementsAre("All", "Others", "ViaServer", "Buffered"));

  // A networked object with a state stream.
  const int32_t id = c.client.Instantiate("Player", {1, 2, 0}, {}, {Value(int32_t{7})});
  ASSERT_TRUE(pump.Until([&] { return d.client.FindObject(id) != nullptr; }));
  for (int i = 0; i < 10; ++i) {
    c.client.SendState(id, {Value(Base::Vec3{float(i), 0, 0})});
    // This condition never holds, so the call simply services the clients for 20 ms and its result
    // is of no use. Ten rounds spread the states over about 0.2 s.
    pump.Until([] { return false; }, 0.02);
  }
  // States travel on the unreliable channel, so half of the ten is enough.
  ASSERT_TRUE(pump.Until([&] { return d.events.states.size() >= 5; }));
  EXPECT_EQ(d.events.states.back().viewId, id);
  EXPECT_GT(d.events.states.back().info.timestamp, 0.0);

  // The master leaves: the lowest remaining actor takes over.
  a.client.LeaveRoom();
  // Ann was actor 1, so Bo, actor 2, is the lowest left. Both the new master and a bystander have
  // to learn of it.
  ASSERT_TRUE(pump.Until([&] { return b.client.IsMaster() && d.client.MasterActor() == 2; }));
  EXPECT_TRUE(d.events.Saw("masterSwitched 2"));

  for (UdpPeer* p : all) p->client.Disconnect();
  // Awaited before the server is told to stop, so the line comes from the clients' leaving and not
  // from the shutdown.
  ASSERT_FALSE(server.WaitForLine("closed", 5.0).empty());
  EXPECT_EQ(server.Terminate(10.0), 0);
  EXPECT_TRUE(server.Logged("created by 'Ann'"));
  EXPECT_TRUE(server.Logged("'Di' (#4) joined room"));
  EXPECT_TRUE(server.Logged("master switched to actor 2 ('Bo')"));
  EXPECT_TRUE(server.Logged("received SIGTERM"));
}

TEST(ServerProcess, TakesItsLimitsFromTheCommandLine) {
  ServerProcess server({"--max-connections", "1", "--idle-timeout", "1"});
  const uint16_t port = server.Port();
  ASSERT_NE(port, 0) << "no listening line";
  Base::SteadyClock clock;
  UdpPeer a("Ann", port, clock), b("Bo", port, clock);
  Pump pump({&a, &b});
  a.client.Connect("0.1");
  // Ann has to hold the only place before Bo tries; otherwise either of them could be the one
  // refused as connection #2.
  ASSERT_TRUE(pump.Until([&] { return a.client.IsConnected(); }));
  b.client.Connect("0.1");
  EXPECT_TRUE(pump.Until([&] { return b.events.Saw("disconnected server full"); }));
  EXPECT_FALSE(server.WaitForLine("refused connection #2 from 127.0.0.1", 2.0).empty());
  // Ann joined no lobby and no room: idle.
  EXPECT_TRUE(pump.Until([&] { return a.events.Saw("disconnected idle"); }, 5.0));
  EXPECT_EQ(server.Terminate(10.0), 0);
}

TEST(ServerProcess, EveryLogLineStartsWithItsUtcTimeToTheMillisecond) {
  // Taken before the server starts, as the lower bound for every stamp. The check cuts it to whole
  // seconds: 12.950 becomes 12.000.
  const auto before = std::chrono::system_clock::now();
  ServerProcess server;
  ASSERT_NE(server.Port(), 0) << "no listening line";
  EXPECT_EQ(server.Terminate(10.0), 0);
  ASSERT_GE(server.Lines().size(), 3u);  // listening, the signal, stopped
  // Groups 1 to 7 are the parts of the time, from year to milliseconds, and group 8 is the level.
  // regex_match needs the whole line to fit, so text before the stamp fails.
  const std::regex stamped(
      R"(^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)\.(\d{3})Z \[(debug|info|warning|error)\] .+)");
  for (const std::string& line : server.Lines()) {
    SCOPED_TRACE(line);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, stamped));
    std::tm utc{};
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    utc.tm_year = std::stoi(m[1]) - 1900;
    utc.tm_mon = std::stoi(m[2]) - 1;
    utc.tm_mday = std::stoi(m[3]);
    utc.tm_hour = std::stoi(m[4]);
    utc.tm_min = std::stoi(m[5]);
    utc.tm_sec = std::stoi(m[6]);
    // timegm reads the fields as UTC, where mktime would apply the local time zone. It gives whole
    // seconds, so the milliseconds are added afterwards.
    const auto at = std::chrono::system_clock::from_time_t(timegm(&utc)) + std::chrono::milliseconds(std::stoi(m[7]));
    // UTC, not local time: within the run of this test.
    EXPECT_GE(at, std::chrono::time_point_cast<std::chrono::seconds>(before));
    EXPECT_LE(at, std::chrono::system_clock::now());
  }
}
