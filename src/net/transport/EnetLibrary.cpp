#include "net/transport/EnetLibrary.h"

#include <enet/enet.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Net {

bool EnsureEnetInitialized() {
  static const bool ok = [] {
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    return true;
  }();
  return ok;
}

void SetEnetPeerTimeout(ENetPeer* peer, double seconds) {
  // The same bound on both of ENet's tests (a packet resent to its limit, or just left unacknowledged).
  const auto ms = static_cast<enet_uint32>(std::clamp(std::lround(seconds * 1000.0), 1L, 3600L * 1000L));
  enet_peer_timeout(peer, 0, ms, ms);
}

}  // namespace Net
