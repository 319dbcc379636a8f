/*
 * Reports one failed connection on the first Poll and nothing afterwards, so a loop draining
 * events comes to an end.
 */
#include "game/session/UnreachableTransport.h"

namespace Orvane {

bool UnreachableTransport::Poll(Net::TransportEvent& event) {
  if (reported_) return false;
  reported_ = true;
  event = Net::TransportEvent{};
  event.kind = Net::TransportEvent::Kind::Disconnected;
  event.peer = Net::kServerPeer;
  event.cause = Net::DisconnectCause::ConnectFailed;
  return true;
}

}  // namespace Orvane
