// The impairment proxy on its own, between plain UDP sockets on 127.0.0.1: it keeps clients apart, and it
// delays, drops, duplicates and reorders as told. Every wait is bounded by a deadline.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/UdpImpairmentProxy.h"

using NetTest::Impairment;
using NetTest::UdpImpairmentProxy;

namespace {

using Clock = std::chrono::steady_clock;

// A UDP socket bound to 127.0.0.1 on a free port.
class Socket {
 public:
  Socket() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The proxy forwards a delayed run in one burst: room for it while this thread waits for the CPU.
    const int bytes = 4 * 1024 * 1024;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    sockaddr_in address = To(0);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Port and address go in network byte order. The port is passed in host order, as port() and
  // PortOf return it.
  static sockaddr_in To(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  uint16_t port() const { return port_; }
  void SendTo(const sockaddr_in& to, const std::string& text) {
    // The result is not looked at: a datagram the kernel does not take shows up later as a count
    // that falls short.
    sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  void SendTo(uint16_t port, const std::string& text) { SendTo(To(port), text); }

  struct Received {
    std::string text;
    sockaddr_in from;
    Clock::time_point at;
  };
  /// Waits up to `seconds` for one datagram.
  std::optional<Received> Receive(double seconds) {
    pollfd fd{fd_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(seconds * 1000)) <= 0) return std::nullopt;
    char buffer[2048];
    Received received{};
    socklen_t length = sizeof received.from;
    const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&received.from), &length);
    if (n < 0) return std::nullopt;
    received.text.assign(buffer, static_cast<size_t>(n));
    received.at = Clock::now();
    return received;
  }
  /// Everything that arrives until `done(received so far)` holds and then `quiet` seconds pass without a
  /// datagram (at most `seconds` in all).
  template <class Done>
  std::vector<Received> DrainUntil(Done done, double quiet, double seconds) {
    std::vector<Received> all;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline && !done(all.size())) {
      if (auto received = Receive(0.05)) all.push_back(std::move(*received));
    }
    for (Received& late : Drain(quiet, std::chrono::duration<double>(deadline - Clock::now()).count())) {
      all.push_back(std::move(late));
    }
    return all;
  }
  /// Everything that arrives until `quiet` seconds pass without a datagram (at most `seconds` in all).
  std::vector<Received> Drain(double quiet, double seconds) {
    std::vector<Received> all;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      auto received = Receive(quiet);
      if (!received) break;
      all.push_back(std::move(*received));
    }
    return all;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

uint16_t PortOf(const sockaddr_in& address) { return ntohs(address.sin_port); }

TEST(UdpImpairmentProxy, ForwardsBothWaysAndGivesEachClientItsOwnAddressAtTheServer) {
  Socket server;
  ASSERT_NE(server.port(), 0);
  UdpImpairmentProxy proxy(server.port(), {}, {}, 1);
  ASSERT_TRUE(proxy.Start());
  ASSERT_NE(proxy.Port(), 0);
  ASSERT_NE(proxy.Port(), server.port());

  Socket ann, bo;
  // The two clients take turns, so a proxy that mixed them up would show both names behind one
  // source port.
  for (int i = 0; i < 20; ++i) {
    ann.SendTo(proxy.Port(), "ann " + std::to_string(i));
    bo.SendTo(proxy.Port(), "bo " + std::to_string(i));
  }
  // The server answers each datagram to where it came from.
  std::map<uint16_t, std::set<std::string>> bySource;
  // Drain returns before the loop starts, so the first answer goes out only after the server has
  // read everything it will read.
  for (const auto& received : server.Drain(0.3, 3.0)) {
    // Keeps the word before the first space, "ann" for "ann 7". A port that serves one client
    // therefore ends with a set of one name.
    bySource[PortOf(received.from)].insert(received.text.substr(0, received.text.find(' ')));
    server.SendTo(received.from, "re " + received.text);
  }
  ASSERT_EQ(bySource.size(), 2u) << "one address per client";
  for (const auto& [port, senders] : bySource) {
    EXPECT_EQ(senders.size(), 1u) << "the source " << port << " carries one client only";
    EXPECT_NE(port, proxy.Port());
  }

  for (Socket* client : {&ann, &bo}) {
    const std::string name = client == &ann ? "ann" : "bo";
    std::set<std::string> answers;
    // Bo's answers wait in its own socket buffer while Ann's are read.
    for (const auto& received : client->Drain(0.3, 3.0)) {
      EXPECT_EQ(PortOf(received.from), proxy.Port()) << "answers come from the address the client sent to";
      answers.insert(received.text);
    }
    EXPECT_EQ(answers.size(), 20u) << name;
    // rfind with position 0 can only match at the very start, so this tests the prefix, for
    // example "re ann " in "re ann 7".
    for (const std::string& answer : answers) EXPECT_EQ(answer.rfind("re " + name + " ", 0), 0u) << answer;
  }
  proxy.Stop();
  // Two clients with 20 datagrams each make 40 per direction.
  EXPECT_EQ(proxy.ToServer().received, 40u);
  EXPECT_EQ(proxy.ToServer().sent, 40u);
  EXPECT_EQ(proxy.ToClient().sent, 40u);
  EXPECT_EQ(proxy.ToServer().dropped + proxy.ToClient().dropped, 0u);
}

TEST(UdpImpairmentProxy, DelaysDropsAndDuplicatesAsTold) {
  Socket server;
  Impairment up;
  up.latency = 0.02;
  up.loss = 0.3;
  up.duplicate = 0.2;
  UdpImpairmentProxy proxy(server.port(), up, {}, 7);
  ASSERT_TRUE(proxy.Start());

  Socket client;
  constexpr int kSent = 300;
  std::vector<Clock::time_point> sentAt;
  for (int i = 0; i < kSent; ++i) {
    if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // no overflow of socket buffers
    sentAt.push_back(Clock::now());
    client.SendTo(proxy.Port(), std::to_string(i));
  }
  // Until the proxy has passed on all it was given and all of that came in: a busy machine may hold up either
  // thread for longer than any quiet spell.
  const auto forwardedAll = [&proxy](size_t arrived) {
    const UdpImpairmentProxy::Counts c = proxy.ToServer();
    const bool allPassedOn = c.received == static_cast<uint64_t>(kSent) &&
                             c.sent == c.received - c.dropped + c.duplicated;
    return allPassedOn && arrived >= c.sent;
  };
  const auto arrivals = server.DrainUntil(forwardedAll, 0.3, 10.0);
  proxy.Stop();
  const UdpImpairmentProxy::Counts counts = proxy.ToServer();

  EXPECT_EQ(counts.received, static_cast<uint64_t>(kSent));
  EXPECT_EQ(counts.sent, arrivals.size());
  EXPECT_EQ(counts.sent, counts.received - counts.dropped + counts.duplicated);
  // Binomial counts, well inside five standard deviations.
  EXPECT_GT(counts.dropped, 50u);
  EXPECT_LT(counts.dropped, 130u);
  EXPECT_GT(counts.duplicated, 15u);
  EXPECT_LT(counts.duplicated, 75u);

  std::map<int, int> copies;
  for (const auto& received : arrivals) {
    const int index = std::stoi(received.text);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, kSent);
    ++copies[index];
    EXPECT_GE(received.at - sentAt[static_cast<size_t>(index)], std::chrono::milliseconds(20)) << index;
  }
  int extra = 0;
  for (const auto& [index, n] : copies) {
    EXPECT_LE(n, 2) << index;
    extra += n - 1;
  }
  EXPECT_EQ(static_cast<uint64_t>(extra), counts.duplicated);
  EXPECT_EQ(copies.size(), counts.received - counts.dropped);
}

TEST(UdpImpairmentProxy, JitterAndHoldingBackLetDatagramsOvertakeEachOtherButLoseNone) {
  Socket server;
  Impairment down;
  down.latency = 0.005;
  down.jitter = 0.02;
  down.reorder = 0.2;
  UdpImpairmentProxy proxy(server.port(), {}, down, 3);
  ASSERT_TRUE(proxy.Start());

  // The client registers with one datagram; the server then sends it a numbered run through the proxy.
  Socket client;
  client.SendTo(proxy.Port(), "hello");
  const auto hello = server.Receive(3.0);
  ASSERT_TRUE(hello);
  constexpr int kSent = 200;
  for (int i = 0; i < kSent; ++i) {
    if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    server.SendTo(hello->from, std::to_string(i));
  }
  const auto allCame = [](size_t arrived) { return arrived >= static_cast<size_t>(kSent); };
  const auto arrivals = client.DrainUntil(allCame, 0.3, 10.0);
  proxy.Stop();

  ASSERT_EQ(arrivals.size(), static_cast<size_t>(kSent));
  std::set<int> seen;
  int overtaken = 0;
  int newest = -1;
  for (const auto& received : arrivals) {
    const int index = std::stoi(received.text);
    seen.insert(index);
    if (index < newest) ++overtaken;
    newest = std::max(newest, index);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kSent));
  EXPECT_GT(overtaken, 0);
  EXPECT_GT(proxy.ToClient().held, 0u);
  EXPECT_EQ(proxy.ToClient().sent, static_cast<uint64_t>(kSent));
}

TEST(UdpImpairmentProxy, StopsWithDatagramsStillHeldAndForwardsNothingAfterwards) {
  Socket server;
  Impairment slow;
  // Far longer than the whole test waits, so the datagram is still held when Stop is called.
  slow.latency = 30.0;
  UdpImpairmentProxy proxy(server.port(), slow, {}, 5);
  ASSERT_TRUE(proxy.Start());
  Socket client;
  client.SendTo(proxy.Port(), "late");
  // A datagram is counted as received on arrival, before its delay, so `received` reaches 1 while
  // `sent` is still 0. The Receive in the loop serves as a pause of 10 ms between looks.
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  while (proxy.ToServer().received == 0 && Clock::now() < deadline) server.Receive(0.01);
  ASSERT_EQ(proxy.ToServer().received, 1u);
  proxy.Stop();
  // Stopping a proxy that has already stopped must return and change nothing.
  proxy.Stop();
  EXPECT_FALSE(server.Receive(0.1));
  EXPECT_EQ(proxy.ToServer().sent, 0u);
}

}  // namespace
