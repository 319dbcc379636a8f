#include "net/transport/LoopbackNetwork.h"

#include "net/server/ServerCore.h"
#include "net/transport/LoopbackClientTransport.h"
#include "net/transport/LoopbackServerTransport.h"

namespace Net {

LoopbackNetwork::LoopbackNetwork(LoopbackSettings settings, ServerConfig config, Base::Log& serverLog)
    : settings_(settings),
      rng_(settings.seed),
      serverTransport_(std::make_unique<LoopbackServerTransport>(*this)),
      server_(std::make_unique<ServerCore>(*serverTransport_, clock_, config, serverLog)) {}

LoopbackNetwork::~LoopbackNetwork() {
  for (auto& [id, link] : links_) {
    if (link.client) link.client->Detach();
  }
}

TransportFactory LoopbackNetwork::ClientFactory() {
  return [this]() -> std::unique_ptr<Transport> { return std::make_unique<LoopbackClientTransport>(*this); };
}

void LoopbackNetwork::SetSettings(const LoopbackSettings& settings) {
  settings_ = settings;
  rng_.seed(settings.seed);
}

ConnectionId LoopbackNetwork::OpenLink(LoopbackClientTransport* client) {
  const ConnectionId id = nextLink_++;
  links_[id].client = client;
  Enqueue(id, true, Kind::Open, Channel::Reliable, {});
  return id;
}

void LoopbackNetwork::ClientGone(ConnectionId link) {
  auto it = links_.find(link);
  if (it != links_.end()) it->second.client = nullptr;
}

void LoopbackNetwork::Enqueue(ConnectionId link, bool toServer, Kind kind, Channel channel,
                              std::span<const uint8_t> bytes) {
  auto it = links_.find(link);
  if (it == links_.end() || !it->second.open) return;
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
  inFlight_.emplace(std::make_pair(arrival, sendOrder_++), Packet{link, toServer, kind, channel, std::move(data)});
}

void LoopbackNetwork::Step() {
  DeliverDue();
  server_->Service();
  DeliverDue();
}

void LoopbackNetwork::Advance(double seconds) {
  clock_.Advance(seconds);
  Step();
}

void LoopbackNetwork::DeliverDue() {
  while (!inFlight_.empty() && inFlight_.begin()->first.first <= clock_.Now()) {
    Packet packet = std::move(inFlight_.begin()->second);
    inFlight_.erase(inFlight_.begin());
    Deliver(packet);
  }
}

void LoopbackNetwork::Deliver(Packet& packet) {
  auto it = links_.find(packet.link);
  if (it == links_.end() || !it->second.open) return;
  Link& link = it->second;
  TransportEvent event;
  event.peer = packet.toServer ? packet.link : kServerPeer;
  event.channel = packet.channel;
  switch (packet.kind) {
    case Kind::Open:
      event.kind = TransportEvent::Kind::Connected;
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
  }
  if (packet.toServer) {
    serverTransport_->Push(std::move(event));
  } else if (link.client) {
    link.client->Push(std::move(event));
  }
}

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
