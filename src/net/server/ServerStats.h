#pragma once

#include <cstdint>

namespace Net {

/// Counters of a server core since it started.
struct ServerStats {
  uint64_t packetsIn = 0;
  uint64_t packetsOut = 0;  ///< one per receiver
  uint64_t bytesIn = 0;
  uint64_t bytesOut = 0;
  uint64_t refused = 0;     ///< requests refused for any reason
  uint64_t dropped = 0;     ///< connections dropped for flooding, protocol errors or as slow consumers
  uint64_t refusedConnections = 0;  ///< new connections turned away (the server or their address full)
  uint64_t connections = 0; ///< currently connected
  uint64_t rooms = 0;       ///< currently open
  uint64_t roomListsEncoded = 0;  ///< lobby room lists encoded: one per change of a lobby, whatever its size
  uint64_t roomListsSent = 0;     ///< one per receiver
  uint64_t roomListBytesSent = 0; ///< their bytes, one list per receiver
};

}  // namespace Net
