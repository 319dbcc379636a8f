/*
 * Simulates a network inside the process, with a server core on one side and client transports on
 * the other. Enqueue gives each packet an arrival time on the simulated clock, after loss, latency
 * and jitter, and puts it into one ordered queue; DeliverDue takes out what is due and Deliver
 * turns it into events for either end. Queued packets move only in Step or Advance. A link's open
 * and silent flags decide what may still pass.
 */
#include "net/transport/LoopbackNetwork.h"

#include <algorithm>
#include <utility>

#include "net/server/ServerCore.h"
#include "net/transport/LoopbackClientTransport.h"
#include "net/transport/LoopbackServerTransport.h"

namespace Net {

LoopbackNetwork::LoopbackNetwork(LoopbackSettings settings, ServerConfig config, Base::Log& serverLog)
    : settings_(settings),
      serverPeerTimeout_(config.peerTimeout),
      maxQueuedBytes_(config.maxQueuedBytes),
      rng_(settings.seed),
      serverTransport_(std::make_unique<LoopbackServerTransport>(*this)),
      server_(std::make_unique<ServerCore>(*serverTransport_, clock_, config, serverLog)) {}

LoopbackNetwork::~LoopbackNetwork() {
  // Clients may outlive the network, so each one still attached loses its pointer and stops
  // calling back.
  for (auto& [id, link] : links_) {
    if (link.client) link.client->Detach();
  }
}

TransportFactory LoopbackNetwork::ClientFactory(uint32_t address) {
  return [this, address]() -> std::unique_ptr<Transport> {
    return std::make_unique<LoopbackClientTransport>(*this, address);
  };
}

void LoopbackNetwork::SetSettings(const LoopbackSettings& settings) {
  settings_ = settings;
  rng_.seed(settings.seed);
}

ConnectionId LoopbackNetwork::OpenLink(LoopbackClientTransport* client, uint32_t address) {
  const ConnectionId id = nextLink_++;
  Link& link = links_[id];
  link.client = client;
  // Adding the id gives links opened without an address different ones, as if each came from its
  // own machine.
  link.address = address != 0 ? address : 0x0A000000u + id;
  Enqueue(id, true, Kind::Open, Channel::Reliable, {});
  return id;
}

void LoopbackNetwork::Consumed(ConnectionId link, size_t bytes) {
  auto it = links_.find(link);
  // ClientGone zeroes the count while packets may still be in flight, and Deliver subtracts those
  // later, so the clamp keeps the unsigned value from wrapping.
  if (it != links_.end()) it->second.queuedToClient -= std::min(bytes, it->second.queuedToClient);
}

size_t LoopbackNetwork::QueuedToClient(ConnectionId client) const {
  auto it = links_.find(client);
  return it == links_.end() ? 0 : it->second.queuedToClient;
}

void LoopbackNetwork::ClientGone(ConnectionId link) {
  auto it = links_.find(link);
  if (it == links_.end()) return;
  it->second.client = nullptr;
  it->second.queuedToClient = 0;  // what it held went with it
}

void LoopbackNetwork::Enqueue(ConnectionId link, bool toServer, Kind kind, Channel channel,
                              std::span<const uint8_t> bytes) {
  auto it = links_.find(link);
  if (it == links_.end() || !it->second.open || it->second.silent) return;
  Link& l = it->second;
  const int dir = toServer ? 0 : 1;
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  if (kind == Kind::Data && hook_) {
    LoopbackPacket packet{link, toServer, channel, data};
    if (!hook_(packet)) return;
  }
  const bool unreliable = kind == Kind::Data && channel == Channel::Unreliable;
  if (unreliable && settings_.loss > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < settings_.loss) return;
  double arrival = clock_.Now() + settings_.latency + (toServer ? settings_.extraLatencyToServer : 0.0);
  if (settings_.jitter > 0) arrival += std::uniform_real_distribution<double>(0, settings_.jitter)(rng_);
  if (!unreliable) {
    // Reliable traffic (and the link's control packets) never overtakes what was sent before it.
    arrival = std::max(arrival, l.lastReliableArrival[dir]);
    l.lastReliableArrival[dir] = arrival;
  }
  const size_t size = data.size();
  // The key sorts by arrival, then by send order: a reliable packet held back from 1.25 to 1.30
  // still comes after the one already due at 1.30.
  inFlight_.emplace(std::make_pair(arrival, sendOrder_++), Packet{link, toServer, kind, channel, std::move(data)});
  if (kind != Kind::Data || toServer) return;
  // Counted after the packet is queued, so that a drop below removes this packet along with the
  // rest.
  l.queuedToClient += size;
  if (maxQueuedBytes_ != 0 && l.queuedToClient > maxQueuedBytes_) DropSlowConsumer(link);
}

// Nothing here travels through the queue: both ends hear of the drop at once, and what was in
// flight or unread by the client is discarded.
void LoopbackNetwork::DropSlowConsumer(ConnectionId link) {
  Link& l = links_.at(link);
  l.open = false;
  l.queuedToClient = 0;
  std::erase_if(inFlight_, [link](const auto& entry) { return entry.second.link == link; });
  TransportEvent event;
  event.kind = TransportEvent::Kind::Disconnected;
  event.cause = DisconnectCause::SlowConsumer;
  event.peer = link;
  serverTransport_->Push(event);
  if (l.client) {
    event.peer = kServerPeer;
    l.client->DropInbox();
    l.client->Push(event);
  }
}

void LoopbackNetwork::Step() {
  DeliverDue();
  server_->Service();
  // With zero latency the server's replies are due at once, so this second pass brings them to the
  // clients within the same step.
  DeliverDue();
}

void LoopbackNetwork::Advance(double seconds) {
  clock_.Advance(seconds);
  Step();
}

void LoopbackNetwork::DeliverDue() {
  while (!inFlight_.empty() && inFlight_.begin()->first.first <= clock_.Now()) {
    Packet packet = std::move(inFlight_.begin()->second);
    // Taken out before delivery because Deliver may itself enqueue, as an Open does with its
    // Accept.
    inFlight_.erase(inFlight_.begin());
    Deliver(packet);
  }
}

void LoopbackNetwork::Deliver(Packet& packet) {
  auto it = links_.find(packet.link);
  if (it == links_.end() || !it->second.open) return;
  Link& link = it->second;
  // On a silent link only the Lost notices get through; swallowed client data must still come off
  // the queue count.
  if (link.silent && packet.kind != Kind::Lost) {
    if (packet.kind == Kind::Data && !packet.toServer) Consumed(packet.link, packet.bytes.size());
    return;
  }
  if (packet.kind == Kind::Data && !packet.toServer && !link.client) Consumed(packet.link, packet.bytes.size());
  TransportEvent event;
  event.peer = packet.toServer ? packet.link : kServerPeer;
  event.channel = packet.channel;
  switch (packet.kind) {
    case Kind::Open:
      event.kind = TransportEvent::Kind::Connected;
      event.address = link.address;
      serverTransport_->Push(std::move(event));
      Enqueue(packet.link, false, Kind::Accept, Channel::Reliable, {});
      return;
    case Kind::Accept:
      event.kind = TransportEvent::Kind::Connected;
      break;
    case Kind::Data:
      event.kind = TransportEvent::Kind::Received;
      event.data = std::move(packet.bytes);
      break;
    case Kind::Close:
      event.kind = TransportEvent::Kind::Disconnected;
      event.cause = packet.toServer ? DisconnectCause::ClientRequest : DisconnectCause::None;
      link.open = false;
      break;
    case Kind::Lost:
      event.kind = TransportEvent::Kind::Disconnected;
      event.cause = DisconnectCause::Timeout;
      // The link is gone once both ends have noticed.
      if (std::exchange(link.lostNoticed, true)) link.open = false;
      break;
  }
  if (packet.toServer) {
    serverTransport_->Push(std::move(event));
  } else if (link.client) {
    link.client->Push(std::move(event));
  }
}

// Traffic stops now, but each end finds out only by its own timeout: with 5 s for the server and 8
// s for the client, the notices fall due at now + 5 and now + 8, and the link stays open until the
// second. They go straight into the queue because Enqueue refuses silent links.
void LoopbackNetwork::SilenceLink(ConnectionId client) {
  auto it = links_.find(client);
  if (it == links_.end() || !it->second.open || it->second.silent) return;
  it->second.silent = true;
  const double now = clock_.Now();
  inFlight_.emplace(std::make_pair(now + serverPeerTimeout_, sendOrder_++),
                    Packet{client, true, Kind::Lost, Channel::Reliable, {}});
  inFlight_.emplace(std::make_pair(now + settings_.peerTimeout, sendOrder_++),
                    Packet{client, false, Kind::Lost, Channel::Reliable, {}});
}

// Both ends learn of it at once, with no timeout to wait for. Packets in flight stay queued and
// are discarded when due, while what is already in the client's inbox can still be read.
void LoopbackNetwork::CutLink(ConnectionId client) {
  auto it = links_.find(client);
  if (it == links_.end() || !it->second.open) return;
  it->second.open = false;
  TransportEvent event;
  event.kind = TransportEvent::Kind::Disconnected;
  event.cause = DisconnectCause::Timeout;
  event.peer = client;
  serverTransport_->Push(event);
  if (it->second.client) {
    event.peer = kServerPeer;
    it->second.client->Push(event);
  }
}

}  // namespace Net
