#include "ScriptTransport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "Check.h"
#include "net/wire/Limits.h"
#include "net/wire/MessageCodec.h"

namespace ServerFuzz {

using namespace Net;

ConnectionId ScriptTransport::Open(uint32_t address) {
  const ConnectionId id = nextId_++;
  TransportEvent event;
  event.kind = TransportEvent::Kind::Connected;
  event.peer = id;
  event.address = address;
  inbox_.push_back(std::move(event));
  return id;
}

void ScriptTransport::Deliver(ConnectionId id, Channel channel, std::vector<uint8_t> bytes) {
  TransportEvent event;
  event.kind = TransportEvent::Kind::Received;
  event.peer = id;
  event.channel = channel;
  event.data = std::move(bytes);
  inbox_.push_back(std::move(event));
}

void ScriptTransport::Hangup(ConnectionId id, DisconnectCause cause) {
  TransportEvent event;
  event.kind = TransportEvent::Kind::Disconnected;
  event.peer = id;
  event.cause = cause;
  inbox_.push_back(std::move(event));
}

// An unknown connection gives an empty list and no map entry is made for it.
std::vector<ScriptTransport::Item> ScriptTransport::Take(ConnectionId id) {
  auto it = items_.find(id);
  if (it == items_.end()) return {};
  std::vector<Item> out = std::move(it->second);
  // A moved-from vector has no guaranteed contents, so it is cleared before new items are added.
  it->second.clear();
  return out;
}

size_t ScriptTransport::TakePolledCount() { return std::exchange(polled_, 0); }

// Sums are kept per connection across packets: 100 and 50 bytes to one and 120 to another give
// 150. Clearing starts the next count from zero.
size_t ScriptTransport::TakeMostBytesToOne() {
  size_t most = 0;
  for (const auto& [id, bytes] : bytesTo_) most = std::max(most, bytes);
  bytesTo_.clear();
  return most;
}

void ScriptTransport::Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) {
  SendToMany(std::span(&peer, 1), channel, bytes);
}

void ScriptTransport::SendToMany(std::span<const ConnectionId> peers, Channel channel, std::span<const uint8_t> bytes) {
  CHECK(bytes.size() <= Limits::kMaxMessageBytes, std::to_string(bytes.size()) + "-byte packet");
  auto decoded = MessageCodec::DecodeServer(bytes);
  CHECK(decoded.Ok(), std::string("undecodable packet: ") + (decoded.Ok() ? "" : decoded.Error().ToString()));
  const bool isState = std::holds_alternative<Msg::StateEvent>(decoded.Value());
  CHECK(isState == (channel == Channel::Unreliable), std::string(Msg::MessageName(bytes[0])) + " on the wrong channel");
  auto message = std::make_shared<const Msg::ServerMessage>(std::move(decoded.Value()));
  const double now = serverTime_();
  for (ConnectionId peer : peers) {
    CHECK(live_.count(peer), "send to #" + std::to_string(peer) + ", which is not connected");
    bytesTo_[peer] += bytes.size();
    Item item{Item::Kind::Packet, channel, {}, bytes.size(), now, message};
    items_[peer].push_back(std::move(item));
  }
}

void ScriptTransport::Disconnect(ConnectionId peer) {
  CHECK(live_.count(peer), "disconnect of #" + std::to_string(peer) + ", which is not connected");
  // The notice must be the very last item, so nothing may be recorded or taken for this peer
  // between sending it and this call.
  auto& items = items_[peer];
  CHECK(!items.empty() && items.back().kind == Item::Kind::Packet &&
            std::holds_alternative<Msg::Disconnecting>(*items.back().message),
        "#" + std::to_string(peer) + " disconnected without being told why");
  live_.erase(peer);
  items.push_back(Item{Item::Kind::Closed});
}

bool ScriptTransport::Poll(TransportEvent& event) {
  if (inbox_.empty()) return false;
  event = std::move(inbox_.front());
  inbox_.pop_front();
  const ConnectionId id = event.peer;
  switch (event.kind) {
    case TransportEvent::Kind::Connected: {
      const uint32_t address = event.address;
      // Counted before the newcomer is added below, so a third connection from one address records
      // 2.
      const size_t fromAddress = static_cast<size_t>(
          std::count_if(live_.begin(), live_.end(), [&](const auto& entry) { return entry.second == address; }));
      Item opened{Item::Kind::Opened, Channel::Reliable, {}, 0, serverTime_()};
      opened.live = live_.size();
      opened.liveFromAddress = fromAddress;
      items_[id].push_back(std::move(opened));
      live_[id] = address;
      break;
    }
    case TransportEvent::Kind::Received:
      // A packet from a connection that is not live still reaches the server, but leaves no marker
      // and is not counted.
      if (live_.count(id)) {
        ++polled_;
        // A 40-byte request keeps its first 16 bytes in the marker, with 40 as its size.
        const size_t head = std::min<size_t>(event.data.size(), 16);
        items_[id].push_back(Item{Item::Kind::Polled, event.channel,
                                  std::vector<uint8_t>(event.data.begin(), event.data.begin() + head),
                                  event.data.size(), serverTime_()});
      }
      break;
    case TransportEvent::Kind::Disconnected: live_.erase(id); break;
  }
  return true;
}

}  // namespace ServerFuzz
