#pragma once
// The server's transport in the fuzz harness. The script pushes connects, packets and hang-ups; the
// server's answers are kept per connection in order, together with markers for the packets the server
// took from that connection and for its own disconnects, so a client model can replay them in the
// server's order. Every send is checked as it is made, and decoded once for all its receivers.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "net/transport/Transport.h"
#include "net/wire/Messages.h"

namespace ServerFuzz {

class ScriptTransport final : public Net::Transport {
 public:
  struct Item {
    enum class Kind { Opened, Packet, Polled, Closed };
    Kind kind;
    Net::Channel channel = Net::Channel::Reliable;
    std::vector<uint8_t> bytes{};  ///< Polled: the request's first bytes
    size_t size = 0;             ///< Polled: the request's size; Packet: the packet's
    double now = 0;              ///< the clock when the server took the event or sent the packet
    std::shared_ptr<const Net::Msg::ServerMessage> message{};  ///< Packet: what the server sent
    /// Opened: connections the server held just before, and of them those from this one's address.
    size_t live = 0;
    size_t liveFromAddress = 0;
  };

  /// `serverTime` reads the server's clock (markers carry it).
  explicit ScriptTransport(std::function<double()> serverTime) : serverTime_(std::move(serverTime)) {}

  /// A new connection from `address`; its id is never used again.
  Net::ConnectionId Open(uint32_t address);
  void Deliver(Net::ConnectionId id, Net::Channel channel, std::vector<uint8_t> bytes);
  void Hangup(Net::ConnectionId id, Net::DisconnectCause cause);

  /// What happened on `id` since the last call, in order.
  std::vector<Item> Take(Net::ConnectionId id);
  /// Drops what was kept for connections no client follows any more.
  void Forget(Net::ConnectionId id) { items_.erase(id); }
  bool InboxEmpty() const { return inbox_.empty(); }
  /// Connections the server knows of (it saw them connect) and has not closed or seen close.
  size_t Live() const { return live_.size(); }
  /// Packets the server took since the last call, and the most bytes it sent any one connection.
  size_t TakePolledCount();
  size_t TakeMostBytesToOne();

  void Send(Net::ConnectionId peer, Net::Channel channel, std::span<const uint8_t> bytes) override;
  void SendToMany(std::span<const Net::ConnectionId> peers, Net::Channel channel,
                  std::span<const uint8_t> bytes) override;
  void Disconnect(Net::ConnectionId peer) override;
  bool Poll(Net::TransportEvent& event) override;

 private:
  std::function<double()> serverTime_;
  Net::ConnectionId nextId_ = 1;
  std::deque<Net::TransportEvent> inbox_;
  std::map<Net::ConnectionId, uint32_t> live_;  ///< with their addresses
  std::map<Net::ConnectionId, std::vector<Item>> items_;
  std::map<Net::ConnectionId, size_t> bytesTo_;
  size_t polled_ = 0;
};

}  // namespace ServerFuzz
