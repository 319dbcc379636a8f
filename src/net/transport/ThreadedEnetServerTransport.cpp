#include "net/transport/ThreadedEnetServerTransport.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "net/transport/EnetServerTransport.h"

namespace Net {

namespace {

// Longest sleep of an idle I/O thread: ENet's resends, pings and timeouts happen only in its passes.
constexpr int kIdleWaitMilliseconds = 2;
// An I/O thread's peer count before it has counted them (see LivePeers).
constexpr size_t kNotCounted = std::numeric_limits<size_t>::max();

}  // namespace

/// Commands for one I/O thread, in order. Bytes and receivers are packed into two arrays, so a batch
/// costs no allocation once its arrays have grown (batches are swapped, not rebuilt).
struct ThreadedEnetServerTransport::Batch {
  struct Command {
    bool disconnect;
    Channel channel;
    uint32_t bytesAt, bytesSize, peersAt, peersSize;
  };
  std::vector<Command> commands;
  std::vector<uint8_t> bytes;
  std::vector<ConnectionId> peers;

  bool Empty() const { return commands.empty(); }
  void Clear() {
    commands.clear();
    bytes.clear();
    peers.clear();
  }
  void Add(bool disconnect, Channel channel, std::span<const ConnectionId> to, std::span<const uint8_t> data) {
    commands.push_back({disconnect, channel, static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(data.size()),
                        static_cast<uint32_t>(peers.size()), static_cast<uint32_t>(to.size())});
    bytes.insert(bytes.end(), data.begin(), data.end());
    peers.insert(peers.end(), to.begin(), to.end());
  }
  void Append(const Batch& other) {
    for (const Command& c : other.commands) {
      Add(c.disconnect, c.channel, std::span(other.peers).subspan(c.peersAt, c.peersSize),
          std::span(other.bytes).subspan(c.bytesAt, c.bytesSize));
    }
  }
  void ApplyTo(EnetServerTransport& host) const {
    for (const Command& c : commands) {
      const auto to = std::span(peers).subspan(c.peersAt, c.peersSize);
      if (c.disconnect) {
        host.Disconnect(to.front());
      } else {
        host.SendToMany(to, c.channel, std::span(bytes).subspan(c.bytesAt, c.bytesSize));
      }
    }
  }
};

struct ThreadedEnetServerTransport::Worker {
  explicit Worker(std::unique_ptr<EnetServerTransport> h) : host(std::move(h)) {}
  ~Worker() {
    if (wakeFd >= 0) close(wakeFd);
  }

  std::unique_ptr<EnetServerTransport> host;  ///< its thread's alone while that runs
  int wakeFd = -1;                            ///< eventfd: work was handed over while the thread slept
  int socket = -1;
  std::thread thread;
  Batch queued;  ///< core thread: filled during a pass, handed over by Flush

  std::mutex mutex;  ///< guards the four below
  Batch handed;      ///< handed over, not yet taken by the thread
  bool sleeping = false;
  bool disconnectAll = false;
  bool stop = false;
  std::atomic<size_t> livePeers{kNotCounted};
};

Base::Result<std::unique_ptr<ThreadedEnetServerTransport>, std::string> ThreadedEnetServerTransport::Open(
    const std::string& bindAddress, uint16_t port, size_t maxPeersPerHost, size_t threads, EnetPeerLimits limits) {
  auto group =
      EnetServerTransport::OpenGroup(bindAddress, port, maxPeersPerHost, std::max<size_t>(threads, 1), limits);
  if (!group) return group.Error();
  const uint16_t bound = group.Value().front()->Port();
  std::vector<std::unique_ptr<Worker>> workers;
  for (auto& host : group.Value()) {
    auto worker = std::make_unique<Worker>(std::move(host));
    worker->socket = worker->host->Socket();
    worker->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (worker->wakeFd < 0) return std::string("cannot make an eventfd for an I/O thread");
    workers.push_back(std::move(worker));
  }
  auto transport =
      std::unique_ptr<ThreadedEnetServerTransport>(new ThreadedEnetServerTransport(std::move(workers), bound));
  for (uint32_t i = 0; i < transport->workers_.size(); ++i) {
    Worker& w = *transport->workers_[i];
    w.thread = std::thread([t = transport.get(), i] { t->Serve(i); });
    pthread_setname_np(w.thread.native_handle(), "server-io");
  }
  return transport;
}

ThreadedEnetServerTransport::ThreadedEnetServerTransport(std::vector<std::unique_ptr<Worker>> workers, uint16_t port)
    : workers_(std::move(workers)), port_(port), split_(workers_.size()) {}

ThreadedEnetServerTransport::~ThreadedEnetServerTransport() {
  for (auto& w : workers_) {
    {
      std::lock_guard lock(w->mutex);
      w->stop = true;
    }
    Wake(*w);
  }
  // Every thread ends before any host closes: a closing socket moves the kernel's choice of socket for
  // the others' clients, whose last acknowledgements would reach a host that does not know them.
  for (auto& w : workers_) {
    if (w->thread.joinable()) w->thread.join();
  }
}

void ThreadedEnetServerTransport::Wake(Worker& worker) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(worker.wakeFd, &one, sizeof one);
}

void ThreadedEnetServerTransport::Serve(uint32_t index) {
  Worker& w = *workers_[index];
  Batch work;
  std::vector<Arrival> events;
  bool disconnecting = false;
  for (;;) {
    bool stop = false;
    bool startDisconnect = false;
    {
      std::lock_guard lock(w.mutex);
      std::swap(work, w.handed);
      stop = w.stop;
      startDisconnect = w.disconnectAll && !disconnecting;
    }
    work.ApplyTo(*w.host);
    work.Clear();
    if (startDisconnect) {
      disconnecting = true;
      w.host->DisconnectAllNow();
    }
    if (stop) return;
    w.host->Wait(0);  // sends what is queued, receives what came
    TransportEvent event;
    while (w.host->Poll(event)) {
      events.push_back({index, std::move(event)});
    }
    if (disconnecting) w.livePeers.store(w.host->LivePeers());
    if (!events.empty()) Deliver(events);
    {
      std::lock_guard lock(w.mutex);
      if (!w.handed.Empty() || w.stop || (w.disconnectAll && !disconnecting)) continue;
      w.sleeping = true;
    }
    // Until a datagram comes, the core hands over work (Wake), or ENet's timers are due.
    pollfd fds[2] = {{w.socket, POLLIN, 0}, {w.wakeFd, POLLIN, 0}};
    poll(fds, 2, kIdleWaitMilliseconds);
    {
      std::lock_guard lock(w.mutex);
      w.sleeping = false;
    }
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(w.wakeFd, &count, sizeof count);
    }
  }
}

void ThreadedEnetServerTransport::Deliver(std::vector<Arrival>& events) {
  bool wake = false;
  {
    std::lock_guard lock(arrivedMutex_);
    if (arrived_.empty()) {
      std::swap(arrived_, events);
    } else {
      for (Arrival& a : events) arrived_.push_back(std::move(a));
    }
    wake = coreWaiting_;
  }
  events.clear();
  if (wake) arrivedSignal_.notify_one();
}

void ThreadedEnetServerTransport::Queue(uint32_t worker, bool disconnect, Channel channel,
                                        std::span<const ConnectionId> peers, std::span<const uint8_t> bytes) {
  workers_[worker]->queued.Add(disconnect, channel, peers, bytes);
}

void ThreadedEnetServerTransport::Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) {
  auto it = routes_.find(peer);
  if (it != routes_.end()) Queue(it->second.worker, false, channel, std::span(&it->second.hostId, 1), bytes);
}

void ThreadedEnetServerTransport::SendToMany(std::span<const ConnectionId> peers, Channel channel,
                                             std::span<const uint8_t> bytes) {
  // One command per I/O thread that has receivers, so each host still shares one packet among its own.
  for (ConnectionId id : peers) {
    auto it = routes_.find(id);
    if (it != routes_.end()) split_[it->second.worker].push_back(it->second.hostId);
  }
  for (uint32_t w = 0; w < split_.size(); ++w) {
    if (split_[w].empty()) continue;
    Queue(w, false, channel, split_[w], bytes);
    split_[w].clear();
  }
}

void ThreadedEnetServerTransport::Disconnect(ConnectionId peer) {
  auto it = routes_.find(peer);
  if (it == routes_.end()) return;
  Queue(it->second.worker, true, Channel::Reliable, std::span(&it->second.hostId, 1), {});
  // What the host still reports for it (a disconnect crossing this one, late packets) is not passed on.
  idOfHostId_.erase(it->second.hostId);
  routes_.erase(it);
}

bool ThreadedEnetServerTransport::ToConnectionId(TransportEvent& event) {
  auto it = idOfHostId_.find(event.peer);
  if (it == idOfHostId_.end()) return false;
  const ConnectionId id = it->second;
  if (event.kind == TransportEvent::Kind::Disconnected) {
    routes_.erase(id);
    idOfHostId_.erase(it);
  }
  event.peer = id;
  return true;
}

bool ThreadedEnetServerTransport::Poll(TransportEvent& event) {
  while (takenAt_ < taken_.size()) {
    Arrival& a = taken_[takenAt_++];
    if (a.event.kind == TransportEvent::Kind::Connected) {
      if (closing_) continue;  // never reported: DisconnectAllNow() has told its host to drop it
      const ConnectionId id = nextId_++;
      routes_[id] = Route{a.worker, a.event.peer};
      idOfHostId_[a.event.peer] = id;
      a.event.peer = id;
    } else if (!ToConnectionId(a.event)) {
      continue;
    }
    event = std::move(a.event);
    return true;
  }
  return false;
}

void ThreadedEnetServerTransport::Wait(uint32_t milliseconds) {
  Flush();
  std::unique_lock lock(arrivedMutex_);
  if (arrived_.empty() && milliseconds > 0) {
    coreWaiting_ = true;
    arrivedSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !arrived_.empty(); });
    coreWaiting_ = false;
  }
  if (takenAt_ == taken_.size()) {
    taken_.clear();
    takenAt_ = 0;
    std::swap(taken_, arrived_);
  } else {
    for (Arrival& a : arrived_) taken_.push_back(std::move(a));
    arrived_.clear();
  }
}

void ThreadedEnetServerTransport::Flush() {
  for (auto& w : workers_) {
    if (w->queued.Empty()) continue;
    bool wake = false;
    {
      std::lock_guard lock(w->mutex);
      if (w->handed.Empty()) {
        std::swap(w->handed, w->queued);
      } else {
        w->handed.Append(w->queued);
      }
      wake = w->sleeping;
      w->sleeping = false;  // one wake-up is enough
    }
    w->queued.Clear();
    if (wake) Wake(*w);
  }
}

void ThreadedEnetServerTransport::DisconnectAllNow() {
  Flush();  // the goodbyes go out before the disconnects
  for (auto& w : workers_) {
    {
      std::lock_guard lock(w->mutex);
      w->disconnectAll = true;
      w->livePeers.store(kNotCounted);
      w->sleeping = false;
    }
    Wake(*w);
  }
  routes_.clear();
  idOfHostId_.clear();
  closing_ = true;
}

size_t ThreadedEnetServerTransport::LivePeers() const {
  // Connections reported after DisconnectAllNow() were disconnected by it (the I/O threads count them).
  size_t live = closing_ ? 0 : routes_.size();
  for (const auto& w : workers_) {
    const size_t counted = w->livePeers.load();
    live += counted == kNotCounted ? 1 : counted;
  }
  return live;
}

}  // namespace Net
