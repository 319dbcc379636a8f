#pragma once

#include <cstdint>
#include <string>

#include "net/crypto/SessionCrypto.h"
#include "net/server/ServerConfig.h"
#include "net/server/StrikeWindow.h"
#include "net/server/TokenBucket.h"
#include "net/transport/Transport.h"

namespace Net {

class Room;

/// The server's record of one connected client.
class ClientConnection {
 public:
  ClientConnection(ConnectionId id, uint32_t address, double now, const ServerConfig& config);

  /// A readable name for log lines: `'nickname' (#id)`, or `#id` before the handshake.
  std::string Label() const;
  /// Counts a refused request; false once the client has been refused too often (drop it).
  bool Strike(double now) { return strikes_.Strike(now); }
  /// Takes one request from the client's budget; false when it floods.
  bool Admit(double now) { return requests_.Take(now); }
  /// True when a refusal should be logged now; refusals within a second of a logged one are only counted.
  bool ShouldLogRefusal(double now);
  /// Refusals not logged since the last logged one (read and reset).
  uint64_t TakeSuppressedRefusals();

  ConnectionId id;
  uint32_t address;  ///< IPv4, host order; 0 unknown
  double connectedAt;
  double idleSince = 0;  ///< since when it is handshaken and in no room and no lobby (if it is)
  bool handshaken = false;
  std::string version;
  std::string nickname;
  SessionCrypto crypto;
  bool inLobby = false;
  Room* room = nullptr;
  int32_t actor = 0;

 private:
  TokenBucket requests_;
  StrikeWindow strikes_;
  double lastRefusalLog_ = -1e9;
  uint64_t suppressed_ = 0;
};

}  // namespace Net
