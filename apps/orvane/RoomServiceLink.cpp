/*
 * Settles on one host and port, from the given address or from a service started in this process,
 * and hands out a transport factory for it. The link owns the embedded service, so it must stay
 * alive as long as sessions use it.
 */
#include "RoomServiceLink.h"

#include "net/server/ServerHost.h"
#include "net/transport/EnetClientTransport.h"

namespace Orvane {

std::unique_ptr<RoomServiceLink> RoomServiceLink::Open(const std::string& server, std::string& error) {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  std::unique_ptr<Net::ServerHost> embedded;
  if (server.empty()) {
    embedded = std::make_unique<Net::ServerHost>(Net::ServerHostConfig{});
    auto started = embedded->Start();
    if (!started) {
      error = "cannot start the embedded room service: " + started.Error();
      return nullptr;
    }
    // The port comes from the started host, since it is not known before.
    port = started.Value();
  } else if (!Net::EnetClientTransport::ParseAddress(server, host, port)) {
    error = "--server wants HOST:PORT with a port of 1 to 65535, not \"" + server + "\"";
    return nullptr;
  }
  // The constructor is private, out of make_unique's reach.
  return std::unique_ptr<RoomServiceLink>(new RoomServiceLink(std::move(embedded), std::move(host), port));
}

// where_ reads the members, as the parameters are already moved from; it must stay declared last.
RoomServiceLink::RoomServiceLink(std::unique_ptr<Net::ServerHost> embedded, std::string host, uint16_t port)
    : embedded_(std::move(embedded)),
      host_(std::move(host)),
      port_(port),
      where_(host_ + ":" + std::to_string(port_) + (embedded_ ? " (started here)" : "")) {}

// Defined here, where ServerHost is a complete type that unique_ptr can delete.
RoomServiceLink::~RoomServiceLink() = default;

NetSessionOptions RoomServiceLink::SessionOptions() const {
  NetSessionOptions options;
  options.transport = Net::EnetClientTransport::Factory(host_, port_);
  return options;
}

}  // namespace Orvane
