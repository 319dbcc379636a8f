#pragma once
// What one simulated client knows, built only from what the server sent it (in the server's order, with
// markers for the requests the server took). Each event is checked against that knowledge as it arrives:
// a client must never hear of players, objects or calls its room does not have.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScriptTransport.h"
#include "net/crypto/SessionCrypto.h"
#include "net/server/ServerConfig.h"
#include "net/server/TokenBucket.h"
#include "net/wire/Messages.h"

namespace ServerFuzz {

struct ObjectView {
  int32_t owner = 0;
  int32_t creator = 0;
  bool roomOwned = false;
  std::string templateName;
};

struct RoomView {
  std::string name;
  int32_t actor = 0;
  int32_t master = 0;
  uint8_t maxPlayers = 0;
  bool open = true;
  bool visible = true;
  Net::Hashtable props;
  std::map<int32_t, Net::PlayerInfo> players;
  std::string level;
  std::map<int32_t, ObjectView> objects;
  int32_t highestActor = 0;
  /// This client created the room with these write rules (the creator alone knows them).
  std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> createdWith;

  /// Who may stream `viewId` as this client sees it; 0 for none.
  int32_t ControllerOf(int32_t viewId) const;
};

/// A request as the client sent it; `message` is empty when the bytes do not decode.
struct SentRequest {
  Net::Channel channel;
  std::shared_ptr<const Net::Msg::ClientMessage> message;
  bool ownKey = false;  ///< a Hello carrying this client's own public key
};

/// What reached the client within one step.
struct StepLog {
  struct Call {
    int32_t sender;
    int32_t viewId;
    std::string method;
    Net::ValueArray args;
  };
  std::vector<Call> calls;
  std::vector<Net::Msg::StateEvent> states;
  std::vector<Net::Msg::RoomPropsChanged> roomProps;
  std::vector<Net::Msg::PlayerPropsChanged> playerProps;
  std::vector<Net::Msg::TimeResponse> times;
  std::vector<Net::Msg::RoomList> roomLists;
  size_t roomListBytes = 0;
  std::vector<Net::Msg::Refused> refusals;
  size_t requestsTaken = 0;  ///< requests of this client the server took
  size_t requestsActedOn = 0;  ///< of those, admitted, well-formed, on their channel and in order
  bool heardNonTimed = false;  ///< anything besides room lists and a handshake or idle timeout drop
  /// Empties it, keeping what the lists have allocated (a step is cleared for every client in every pass).
  void Clear() {
    calls.clear();
    states.clear();
    roomProps.clear();
    playerProps.clear();
    times.clear();
    roomLists.clear();
    roomListBytes = 0;
    refusals.clear();
    requestsTaken = 0;
    requestsActedOn = 0;
    heardNonTimed = false;
  }
};

class ClientModel {
 public:
  ClientModel(Net::ConnectionId id, uint32_t address, const Net::ServerConfig& config)
      : id(id), address_(address), config_(config) {}

  /// Remembers a request handed to the transport (so the server's markers can be matched to it).
  void Sent(Net::Channel channel, const std::vector<uint8_t>& bytes);
  /// The last request sent again.
  void SentAgain() { sent_.push_back(last_); }
  /// Applies what the transport kept for this connection, checking each event.
  void Apply(const ScriptTransport::Item& item);
  /// Ends a pass: a request of the client's own with no event back takes effect unless it was refused.
  void Settle();
  /// Handshaken, in no room and no lobby: it may be dropped as idle after ServerConfig::idleTimeout.
  bool Unused() const;

  const Net::ConnectionId id;
  Net::SessionCrypto keys;
  bool opened = false;  ///< the server has seen the connection
  double connectedAt = 0;
  bool welcomed = false;
  /// Sealed payloads can be opened (the Hello carried our own key). The session keys are derived when first
  /// asked for: most scripts seal nothing, and a key exchange costs more than many passes.
  bool KeysReady();
  /// The client's public key, made on first use.
  const Net::SessionCrypto::PublicKey& OwnKey() {
    keysMade_ = true;
    return keys.OwnPublicKey();
  }
  std::string version;
  bool inLobby = false;
  std::optional<RoomView> room;
  bool closing = false;  ///< told Disconnecting
  Net::DisconnectCause closeCause = Net::DisconnectCause::None;
  bool closed = false;  ///< the server disconnected it
  double lastServerTime = 0;
  double idleSince = 0;  ///< since when it is unused (when it is)
  /// Since when the server owes this client its lobby's room list (it asked, or left a room while in the lobby).
  std::optional<double> listOwedSince;
  /// Passes, since it has waited a push interval, long enough after the one before for a list to go out.
  size_t listOwedPasses = 0;
  std::vector<uint8_t> lastPacket;
  Net::Channel lastChannel = Net::Channel::Reliable;
  StepLog step;

 private:
  void Polled(const ScriptTransport::Item& item);
  void Received(const Net::Msg::ServerMessage& message);
  void ApplyOwn(const Net::Msg::ClientMessage& request);
  std::string Who() const { return "client #" + std::to_string(id); }

  uint32_t address_;
  Net::ServerConfig config_;
  double now_ = 0;  ///< the server's clock when it sent the packet being applied
  /// The server held as many connections as it takes (from this address) when it saw this one connect.
  std::optional<Net::DisconnectCause> turnedAway_;
  std::optional<Net::TokenBucket> requests_;  ///< mirrors the server's budget of this connection
  std::deque<SentRequest> sent_;  ///< taken by the server's markers in order
  SentRequest last_{};
  std::optional<SentRequest> handshake_;  ///< the Hello the server answers next
  std::optional<SentRequest> creation_;   ///< the CreateRoom whose JoinedRoom may come next
  std::optional<Net::SessionCrypto::PublicKey> serverKey_;  ///< from the Welcome, until KeysReady() derives
  bool keysReady_ = false;
  bool keysMade_ = false;
  bool answerable_ = true;                 ///< the request taken last may be answered with a refusal
  std::optional<uint8_t> throttled_;       ///< the budget dropped the request taken last: its refusal is next
  /// A request whose effect the server tells only the others (the client applies it itself), until the
  /// next event shows whether it was refused.
  std::optional<SentRequest> own_;
};

}  // namespace ServerFuzz
