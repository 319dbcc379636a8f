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

ConnectionId ScriptTransport::Open() {
  const ConnectionId id = nextId_++;
  TransportEvent event;
  event.kind = TransportEvent::Kind::Connected;
  event.peer = id;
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

std::vector<ScriptTransport::Item> ScriptTransport::Take(ConnectionId id) {
  auto it = items_.find(id);
  if (it == items_.end()) return {};
  std::vector<Item> out = std::move(it->second);
  it->second.clear();
  return out;
}

size_t ScriptTransport::TakePolledCount() { return std::exchange(polled_, 0); }

size_t ScriptTransport::TakeMostBytesToOne() {
  size_t most = 0;
  for (const auto& [id, bytes] : bytesTo_) most = std::max(most, bytes);
  bytesTo_.clear();
  return most;
}

void ScriptTransport::Send(ConnectionId peer, Channel channel, std::span<const uint8_t> bytes) {
  const std::string to = " to #" + std::to_string(peer);
  CHECK(live_.count(peer), "send" + to + ", which is not connected");
  CHECK(bytes.size() <= Limits::kMaxMessageBytes, std::to_string(bytes.size()) + "-byte packet" + to);
  auto decoded = MessageCodec::DecodeServer(bytes);
  CHECK(decoded.Ok(), "undecodable packet" + to + ": " + (decoded.Ok() ? "" : decoded.Error().ToString()));
  const bool isState = std::holds_alternative<Msg::StateEvent>(decoded.Value());
  CHECK(isState == (channel == Channel::Unreliable),
        std::string(Msg::MessageName(bytes[0])) + " on the wrong channel" + to);
  bytesTo_[peer] += bytes.size();
  items_[peer].push_back(Item{Item::Kind::Packet, channel, std::vector<uint8_t>(bytes.begin(), bytes.end()), 0, 0});
}

void ScriptTransport::Disconnect(ConnectionId peer) {
  CHECK(live_.count(peer), "disconnect of #" + std::to_string(peer) + ", which is not connected");
  auto& items = items_[peer];
  CHECK(!items.empty() && items.back().kind == Item::Kind::Packet &&
            items.back().bytes[0] == Msg::Disconnecting::kId,
        "#" + std::to_string(peer) + " disconnected without being told why");
  live_.erase(peer);
  items.push_back(Item{Item::Kind::Closed, Channel::Reliable, {}, 0, 0});
}

bool ScriptTransport::Poll(TransportEvent& event) {
  if (inbox_.empty()) return false;
  event = std::move(inbox_.front());
  inbox_.pop_front();
  const ConnectionId id = event.peer;
  switch (event.kind) {
    case TransportEvent::Kind::Connected:
      live_.insert(id);
      items_[id].push_back(Item{Item::Kind::Opened, Channel::Reliable, {}, 0, serverTime_()});
      break;
    case TransportEvent::Kind::Received:
      if (live_.count(id)) {
        ++polled_;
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
