#pragma once
// Which room service the client talks to, and over what: ENet to the service at --server, or to one started
// here, in-process, on a free loopback port. The link outlives the session it serves.
#include <cstdint>
#include <memory>
#include <string>

#include "game/session/NetSession.h"

namespace Net {
class ServerHost;
}

namespace Orvane {

class RoomServiceLink {
 public:
  /// `server` is "HOST:PORT", or empty for the in-process service. Null with `error` set when the address is
  /// malformed or the in-process service cannot start.
  static std::unique_ptr<RoomServiceLink> Open(const std::string& server, std::string& error);
  ~RoomServiceLink();
  RoomServiceLink(const RoomServiceLink&) = delete;
  RoomServiceLink& operator=(const RoomServiceLink&) = delete;

  /// The session's way to the service.
  NetSessionOptions SessionOptions() const;
  /// "HOST:PORT", with " (started here)" for the in-process service.
  const std::string& where() const { return where_; }

 private:
  RoomServiceLink(std::unique_ptr<Net::ServerHost> embedded, std::string host, uint16_t port);

  std::unique_ptr<Net::ServerHost> embedded_;
  std::string host_;
  uint16_t port_;
  std::string where_;
};

}  // namespace Orvane
