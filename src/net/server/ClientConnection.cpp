/*
 * Keeps a client's request limits, log label and refusal-log throttle, which counts what it holds
 * back until the count is taken.
 */
#include "net/server/ClientConnection.h"

#include "net/wire/Text.h"

namespace Net {

ClientConnection::ClientConnection(ConnectionId id_, uint32_t address_, double now, const ServerConfig& config)
    : id(id_),
      address(address_),
      connectedAt(now),
      requests_(config.requestsPerSecond, config.requestBurst, now),
      strikes_(config.maxStrikes, config.strikeWindow) {}

std::string ClientConnection::Label() const {
  if (!handshaken) return "#" + std::to_string(id);
  return Text::Quoted(nickname) + " (#" + std::to_string(id) + ")";
}

bool ClientConnection::ShouldLogRefusal(double now) {
  // Refusals at 10.0, 10.4 and 11.0 log the first and third and count the second; suppressed ones
  // don't extend the wait.
  if (now - lastRefusalLog_ >= 1.0) {
    lastRefusalLog_ = now;
    return true;
  }
  ++suppressed_;
  return false;
}

uint64_t ClientConnection::TakeSuppressedRefusals() {
  uint64_t n = suppressed_;
  suppressed_ = 0;
  return n;
}

}  // namespace Net
