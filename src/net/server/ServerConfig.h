#pragma once
// Tuning of the server core, each number with its unit.

#include <cstddef>

namespace Net {

struct ServerConfig {
  /// Requests a connection may make per second, sustained (state packets and calls included).
  double requestsPerSecond = 120.0;
  /// Requests a connection may make in one burst above the sustained rate.
  double requestBurst = 240.0;
  /// Strikes are refused requests (throttled, malformed or unauthorised): one more than `maxStrikes` within
  /// any `strikeWindow` seconds and the connection is dropped as flooding.
  size_t maxStrikes = 200;
  double strikeWindow = 5.0;
  /// Seconds between two room-list pushes to the lobby (changes in between are sent together).
  double roomListInterval = 0.25;
  /// Seconds a connection may stay without a handshake before it is dropped.
  double handshakeTimeout = 10.0;
};

}  // namespace Net
