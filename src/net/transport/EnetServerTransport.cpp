#include "net/transport/EnetServerTransport.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <sys/socket.h>

#include <algorithm>

#include "net/transport/EnetLibrary.h"

namespace Net {

namespace {

ConnectionId IdOf(const ENetPeer* peer) { return static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(peer->data)); }

// Socket buffers for a host that carries every client's traffic: ENet's 256 KiB receive buffer holds only
// a few milliseconds of a busy server's datagrams, and a datagram dropped there costs a reliable resend.
// The kernel caps both at its maximum (net.core.rmem_max / wmem_max).
constexpr int kSocketBufferBytes = 4 << 20;
// Free peer slots kept inside the window ENet walks (see FitPeerWindow): more than one receive pass
// (256 datagrams) can bring connection requests.
constexpr size_t kSparePeerSlots = 256;


// State goes unsequenced: ENet sequences a whole channel, so one sender's newer packet would drop another
// sender's older one on the way to a receiver; the room client orders each stream by itself.
ENetPacket* MakePacket(Channel channel, std::span<const uint8_t> bytes) {
  return enet_packet_create(bytes.data(), bytes.size(),
                            channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
}

}  // namespace

Base::Result<std::unique_ptr<EnetServerTransport>, std::string> EnetServerTransport::Open(
    const std::string& bindAddress, uint16_t port, size_t maxPeers, EnetPeerLimits limits) {
  auto group = OpenGroup(bindAddress, port, maxPeers, 1, limits);
  if (!group) return group.Error();
  return std::move(group.Value().front());
}

Base::Result<EnetServerTransport::Group, std::string> EnetServerTransport::OpenGroup(
    const std::string& bindAddress, uint16_t port, size_t maxPeers, size_t count, EnetPeerLimits limits) {
  if (!EnsureEnetInitialized()) return std::string("ENet could not be initialised");
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
    return "not an IPv4 address: '" + bindAddress + "'";
  }
  address.port = port;
  const std::string where = "UDP " + bindAddress + ":" + std::to_string(port);
  const size_t slots = std::min<size_t>(maxPeers, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  auto ids = std::make_shared<std::atomic<ConnectionId>>(1);
  Group group;
  for (size_t i = 0; i < std::max<size_t>(count, 1); ++i) {
    // The first host binds on its own: a port already taken, even by a socket with SO_REUSEPORT, is
    // refused, so two servers never split one port's clients between them.
    ENetHost* host = enet_host_create(i == 0 ? &address : nullptr, slots, kChannelCount, 0, 0);
    if (!host) return "cannot bind " + where;
    group.push_back(std::unique_ptr<EnetServerTransport>(new EnetServerTransport(host, ids, limits)));
    const int one = 1;
    if (i == 0) {
      address.port = group.front()->Port();
      // Set after the bind, so the others may join this socket's port and nobody could join before.
      if (count > 1 && setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0) {
        return "cannot share " + where + " (SO_REUSEPORT)";
      }
    } else {
      if (setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
          enet_socket_bind(host->socket, &address) != 0) {
        return "cannot share " + where + " (SO_REUSEPORT)";
      }
      host->address = address;
    }
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    group.back()->FitPeerWindow();
  }
  return group;
}

EnetServerTransport::EnetServerTransport(_ENetHost* host, std::shared_ptr<std::atomic<ConnectionId>> ids,
                                         EnetPeerLimits limits)
    : host_(host), peerSlots_(host->peerCount), limits_(limits), nextId_(std::move(ids)) {}

EnetServerTransport::~EnetServerTransport() {
  for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer.peer, kEnetCloseCode);
  host_->peerCount = peerSlots_;
  enet_host_destroy(host_);
}

void EnetServerTransport::FitPeerWindow() {
  // Every send pass of ENet walks host->peerCount slots, so with the window at the allocated count a
  // server made for 4000 clients reads 4000 peer records (1.8 MB) three times per loop. ENet gives a
  // newcomer the lowest free slot and ignores nothing below peerCount, so showing it only the slots up
  // to the highest one in use, plus spares for newcomers, changes nothing but the cost.
  size_t top = host_->peerCount;
  while (top > 0 && host_->peers[top - 1].state == ENET_PEER_STATE_DISCONNECTED) --top;
  host_->peerCount = std::min(peerSlots_, top + kSparePeerSlots);
}

uint16_t EnetServerTransport::Port() const {
  ENetAddress bound{};
  enet_socket_get_address(host_->socket, &bound);
  return bound.port;
}

int EnetServerTransport::Socket() const { return host_->socket; }

void EnetServerTransport::Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  ENetPacket* packet = MakePacket(channel, bytes);
  if (enet_peer_send(it->second.peer, static_cast<uint8_t>(channel), packet) != 0) {
    enet_packet_destroy(packet);
  } else if (OverBound(it->second, bytes.size())) {
    DropSlowConsumer(peer);
  }
}

void EnetServerTransport::SendToMany(std::span<const ConnectionId> peers, Channel channel,
                                     std::span<const uint8_t> bytes) {
  // One packet shared by every receiver; ENet frees it when the last one has sent it.
  ENetPacket* packet = MakePacket(channel, bytes);
  overBound_.clear();
  for (ConnectionId id : peers) {
    auto it = peers_.find(id);
    if (it == peers_.end() || enet_peer_send(it->second.peer, static_cast<uint8_t>(channel), packet) != 0) continue;
    if (OverBound(it->second, bytes.size())) overBound_.push_back(id);
  }
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
  // Only now: freeing a peer's queue may free the shared packet with it.
  for (ConnectionId id : overBound_) DropSlowConsumer(id);
}

bool EnetServerTransport::OverBound(Peer& peer, size_t bytes) {
  if (limits_.maxQueuedBytes == 0) return false;
  peer.queuedAtMost += bytes;
  if (peer.queuedAtMost <= limits_.maxQueuedBytes) return false;
  // Measured only when the cheap upper bound is crossed: what waits to be sent and what awaits its
  // acknowledgement (a shared packet counts for each peer that holds it).
  size_t queued = 0;
  for (ENetList* list : {&peer.peer->outgoingCommands, &peer.peer->sentReliableCommands}) {
    for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
      queued += reinterpret_cast<const ENetOutgoingCommand*>(it)->fragmentLength;
    }
  }
  peer.queuedAtMost = queued;
  return queued > limits_.maxQueuedBytes;
}

void EnetServerTransport::DropSlowConsumer(ConnectionId id) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  it->second.peer->data = nullptr;
  // At once, not after the queue: the queue is what has to go.
  enet_peer_disconnect_now(it->second.peer, kEnetSlowConsumerCode);
  peers_.erase(it);
  pending_.push_back(
      TransportEvent{TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}, DisconnectCause::SlowConsumer});
}

void EnetServerTransport::Disconnect(ConnectionId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  it->second.peer->data = nullptr;  // its disconnect event is not reported
  enet_peer_disconnect_later(it->second.peer, kEnetCloseCode);
  peers_.erase(it);
}

bool EnetServerTransport::Convert(const ENetEvent& in, TransportEvent& out) {
  switch (in.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      const ConnectionId id = nextId_->fetch_add(1, std::memory_order_relaxed);
      in.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
      peers_[id] = Peer{in.peer, 0};
      SetEnetPeerTimeout(in.peer, limits_.timeout);
      // ENet keeps the address in network order.
      out = TransportEvent{TransportEvent::Kind::Connected, id, Channel::Reliable, {}, DisconnectCause::None,
                           ntohl(in.peer->address.host)};
      return true;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      const ConnectionId id = IdOf(in.peer);
      const bool known = id != 0;
      if (known) {
        out = TransportEvent{TransportEvent::Kind::Received, id,
                             in.channelID == 0 ? Channel::Reliable : Channel::Unreliable,
                             std::vector<uint8_t>(in.packet->data, in.packet->data + in.packet->dataLength),
                             DisconnectCause::None};
      }
      enet_packet_destroy(in.packet);
      return known;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      const ConnectionId id = IdOf(in.peer);
      if (id == 0) return false;
      peers_.erase(id);
      in.peer->data = nullptr;
      out = TransportEvent{TransportEvent::Kind::Disconnected, id, Channel::Reliable, {},
                           in.data == kEnetCloseCode ? DisconnectCause::ClientRequest : DisconnectCause::Timeout};
      return true;
    }
    case ENET_EVENT_TYPE_NONE: return false;
  }
  return false;
}

bool EnetServerTransport::Poll(TransportEvent& event) {
  if (!pending_.empty()) {
    event = std::move(pending_.front());
    pending_.pop_front();
    return true;
  }
  // Only what Wait() already received: a full enet_host_service walks every peer to send, which costs
  // O(peers) per event under load.
  ENetEvent raw;
  while (enet_host_check_events(host_, &raw) > 0) {
    if (Convert(raw, event)) return true;
  }
  return false;
}

void EnetServerTransport::Wait(uint32_t milliseconds) {
  ENetEvent raw;
  TransportEvent event;
  const int got = enet_host_service(host_, &raw, milliseconds);
  if (got > 0 && Convert(raw, event)) pending_.push_back(std::move(event));
  FitPeerWindow();
}

void EnetServerTransport::Flush() { enet_host_flush(host_); }

void EnetServerTransport::DisconnectAllNow() {
  enet_host_flush(host_);
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer& peer = host_->peers[i];
    if (peer.state == ENET_PEER_STATE_CONNECTED || peer.state == ENET_PEER_STATE_DISCONNECT_LATER) {
      peer.data = nullptr;
      enet_peer_disconnect(&peer, kEnetCloseCode);
    }
  }
  peers_.clear();
  enet_host_flush(host_);
}

size_t EnetServerTransport::LivePeers() const {
  size_t live = 0;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) ++live;
  }
  return live;
}

}  // namespace Net
