/*
 * Start binds the listening socket and launches one thread, which runs Run until Stop. Each pass
 * of Run waits briefly, reads what has arrived, lets take decide each datagram's fate and file the
 * survivors by due time, then sends those that are due. The client list and the queue are local to
 * Run and need no lock; the stop flag and the counters are atomics. The listening socket is opened
 * before the thread starts and closed after it is joined.
 */
#include "support/UdpImpairmentProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace NetTest {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds on one pass of the loop, so a flood cannot keep the thread from noticing Stop().
constexpr int kReadsPerSocket = 256;
constexpr int kSendsPerPass = 4096;
// Also the longest an idle pass sleeps, and so about how long Stop() waits for the thread to
// notice.
constexpr auto kMaxWait = std::chrono::milliseconds(2);

struct Client {
  sockaddr_in address;
  int upstream;  ///< connected to the server
};

struct Datagram {
  bool toServer;
  // An index into the client list, not a pointer: the list may reallocate as it grows, but entries
  // are only appended, so the index stays valid.
  size_t client;
  std::vector<uint8_t> bytes;
};

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Room for bursts while the thread is busy (the kernel caps it at its own maximum).
void WidenBuffers(int fd) {
  const int bytes = 4 * 1024 * 1024;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

UdpImpairmentProxy::UdpImpairmentProxy(uint16_t serverPort, Impairment toServer, Impairment toClient, uint64_t seed)
    : serverPort_(serverPort), toServer_(toServer), toClient_(toClient), seed_(seed) {}

UdpImpairmentProxy::~UdpImpairmentProxy() { Stop(); }

// Each counter is loaded on its own, so a snapshot taken while the thread runs can mix slightly
// different moments.
UdpImpairmentProxy::Counts UdpImpairmentProxy::Snapshot(const AtomicCounts& counts) {
  return Counts{counts.received.load(), counts.dropped.load(), counts.duplicated.load(), counts.held.load(),
                counts.sent.load()};
}

bool UdpImpairmentProxy::Start() {
  if (listen_ >= 0) return false;
  listen_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_ < 0) return false;
  WidenBuffers(listen_);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // Port 0 lets the kernel choose a free port; getsockname then tells which one it was.
  if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listen_);
    listen_ = -1;
    return false;
  }
  port_ = ntohs(address.sin_port);
  // Must be cleared before the thread starts, or a restart after Stop() would leave the loop at
  // once.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void UdpImpairmentProxy::Stop() {
  stop_ = true;
  // Joins before closing, because the thread uses the socket until it ends. The joinable check
  // lets a second call, or one without Start(), pass through.
  if (thread_.joinable()) thread_.join();
  if (listen_ >= 0) close(listen_);
  listen_ = -1;
}

void UdpImpairmentProxy::Run() {
  // One generator serves both directions, so repeating a run's fates needs the same interleaving
  // of arrivals as well as the same seed.
  std::mt19937_64 random(seed_);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Client> clients;
  // The arrival number separates datagrams due at the same instant and keeps them in order;
  // begin() is the next one to send.
  std::multimap<std::pair<Clock::time_point, uint64_t>, Datagram> held;  // by (due, arrival order)
  uint64_t order = 0;
  std::vector<uint8_t> buffer(64 * 1024);

  // The draws come in the same order for every datagram, so a seed gives the same fates to the same sequence.
  const auto take = [&](bool toServer, size_t client, const uint8_t* data, size_t size) {
    const Impairment& impairment = toServer ? toServer_ : toClient_;
    AtomicCounts& counts = toServer ? toServerCounts_ : toClientCounts_;
    ++counts.received;
    const bool lost = unit(random) < impairment.loss;
    // Drawn even for a lost datagram. A lost one uses two draws, a single copy four and a doubled
    // one six, whatever the settings are.
    const bool twice = unit(random) < impairment.duplicate;
    if (lost) {
      ++counts.dropped;
      return;
    }
    if (twice) ++counts.duplicated;
    const Clock::time_point now = Clock::now();
    for (int copy = 0; copy < (twice ? 2 : 1); ++copy) {
      // With latency 0.05, jitter 0.02 and a draw of 0.5 the delay is 0.06 s. Reordering with the
      // default 0.03 makes it 0.09 s, so datagrams arriving shortly afterwards can overtake it.
      double delay = impairment.latency + impairment.jitter * unit(random);
      if (unit(random) < impairment.reorder) {
        delay += impairment.reorderDelay;
        ++counts.held;
      }
      // Checked for each copy, so a duplicate can be refused while the first copy is kept.
      if (held.size() >= kMaxHeld) {
        ++counts.dropped;
        continue;
      }
      const auto due = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
      held.emplace(std::make_pair(due, order++), Datagram{toServer, client, std::vector<uint8_t>(data, data + size)});
    }
  };

  const auto clientFor = [&](const sockaddr_in& from) -> std::optional<size_t> {
    for (size_t i = 0; i < clients.size(); ++i) {
      if (SameAddress(clients[i].address, from)) return i;
    }
    if (clients.size() >= kMaxClients) return std::nullopt;
    const int upstream = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (upstream < 0) return std::nullopt;
    WidenBuffers(upstream);
    const sockaddr_in server = Loopback(serverPort_);
    // Connecting a UDP socket sends nothing; it fixes the peer, so send needs no address and only
    // the server's datagrams are received.
    if (connect(upstream, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
      close(upstream);
      return std::nullopt;
    }
    clients.push_back(Client{from, upstream});
    return clients.size() - 1;
  };

  std::vector<pollfd> fds;
  while (!stop_) {
    fds.clear();
    fds.push_back(pollfd{listen_, POLLIN, 0});
    for (const Client& client : clients) fds.push_back(pollfd{client.upstream, POLLIN, 0});
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(kMaxWait);
    if (!held.empty()) {
      const auto untilDue =
          std::chrono::duration_cast<std::chrono::nanoseconds>(held.begin()->first.first - Clock::now());
      // Sleeps until the earliest due time, within 0 and kMaxWait: due in 0.5 ms waits 0.5 ms, due
      // in 10 ms waits 2 ms, and an overdue one does not wait.
      wait = std::max(std::chrono::nanoseconds(0), std::min(wait, untilDue));
    }
    const timespec timeout{0, static_cast<long>(wait.count())};
    if (ppoll(fds.data(), fds.size(), &timeout, nullptr) > 0) {
      // A pending socket error (an unreachable server) stays readable until a receive takes it.
      if (fds[0].revents & (POLLIN | POLLERR)) {
        for (int i = 0; i < kReadsPerSocket; ++i) {
          sockaddr_in from{};
          socklen_t length = sizeof from;
          const ssize_t n =
              recvfrom(listen_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
          // Only a negative result ends the loop, since 0 is a valid empty datagram and is
          // forwarded like the others.
          if (n < 0) break;
          if (const auto client = clientFor(from)) {
            take(true, *client, buffer.data(), static_cast<size_t>(n));
          } else {
            // Counted by hand because take never sees a datagram that has no client slot.
            ++toServerCounts_.received;
            ++toServerCounts_.dropped;
          }
        }
      }
      // Entry c + 1 belongs to client c, as entry 0 is the listening socket. The bound is the poll
      // list, not the client list: clients added just above have no entry until the next pass.
      for (size_t c = 0; c + 1 < fds.size(); ++c) {
        if (!(fds[c + 1].revents & (POLLIN | POLLERR))) continue;
        for (int i = 0; i < kReadsPerSocket; ++i) {
          const ssize_t n = recv(clients[c].upstream, buffer.data(), buffer.size(), 0);
          if (n < 0) break;  // nothing left, or the server is gone (ECONNREFUSED)
          take(false, c, buffer.data(), static_cast<size_t>(n));
        }
      }
    }
    const Clock::time_point now = Clock::now();
    // The time is read once before the loop, so datagrams falling due during the sends wait for
    // the next pass.
    for (int i = 0; i < kSendsPerPass && !held.empty() && held.begin()->first.first <= now; ++i) {
      Datagram datagram = std::move(held.begin()->second);
      held.erase(held.begin());
      const Client& client = clients[datagram.client];
      // Replies leave through the listening socket, so a client sees them come from the address it
      // sent to.
      const ssize_t n =
          datagram.toServer
              ? send(client.upstream, datagram.bytes.data(), datagram.bytes.size(), 0)
              : sendto(listen_, datagram.bytes.data(), datagram.bytes.size(), 0,
                       reinterpret_cast<const sockaddr*>(&client.address), sizeof client.address);
      // Keeps the books balanced for each direction: received plus duplicated equals dropped plus
      // sent plus those still queued. A failed or short send counts as dropped.
      AtomicCounts& counts = datagram.toServer ? toServerCounts_ : toClientCounts_;
      if (n == static_cast<ssize_t>(datagram.bytes.size())) {
        ++counts.sent;
      } else {
        ++counts.dropped;
      }
    }
  }
  for (const Client& client : clients) close(client.upstream);
}

}  // namespace NetTest
