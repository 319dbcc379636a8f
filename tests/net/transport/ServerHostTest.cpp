// The in-process server on a free loopback port, as the client program starts it.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/SteadyClock.h"
#include "net/client/RoomClient.h"
#include "net/server/ServerHost.h"
#include "net/support/RecordingListener.h"
#include "net/transport/EnetClientTransport.h"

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
