#pragma once
// What a serving loop needs of a server-side transport beyond Transport: the port, a blocking wait that
// also sends, and the shutdown steps. ServerHost drives one of these.

#include <cstddef>
#include <cstdint>

#include "net/transport/Transport.h"

namespace Net {

class ServerTransport : public Transport {
 public:
  /// The bound UDP port.
  virtual uint16_t Port() const = 0;
  /// Sends what is queued, then takes what arrived, blocking up to `milliseconds` when nothing has.
  /// Poll() hands out only what Wait() took, so a serving loop is Wait, then Poll until empty (what that
  /// queues goes out at the start of the next Wait).
  virtual void Wait(uint32_t milliseconds) = 0;
  /// Puts every queued packet on the wire now.
  virtual void Flush() = 0;
  /// Puts queued packets on the wire, then sends every peer its disconnect at once, without waiting for
  /// acknowledgements (for shutdown: clients learn at once even if the server stops serving).
  virtual void DisconnectAllNow() = 0;
  /// Peers not yet fully disconnected (connecting, connected or saying goodbye).
  virtual size_t LivePeers() const = 0;
};

}  // namespace Net
