#pragma once
// Tuning and limits of the server, each number with its unit. The transports take the limits that are
// theirs (the peer timeout, the output bound) from here too.

#include <cstddef>

#include "net/transport/Transport.h"

namespace Net {

struct ServerConfig {
  /// Requests a connection may make per second, sustained (state packets and calls included). A room's master
  /// streams every bot of its room besides its own combatant: twelve combatants at the game's 24 state packets a
  /// second each are 288 a second, and the shots, hits and pickups of their fight come on top.
  double requestsPerSecond = 400.0;
  /// Requests a connection may make in one burst above the sustained rate.
  double requestBurst = 800.0;
  /// Strikes are refused requests (throttled, malformed or unauthorised): one more than `maxStrikes` within
  /// any `strikeWindow` seconds and the connection is dropped as flooding.
  size_t maxStrikes = 200;
  double strikeWindow = 5.0;
  /// Seconds between two room-list pushes to the lobby (changes in between are sent together).
  double roomListInterval = 0.25;
  /// Bytes of room lists the server sends per second, every lobby together (0: no bound). A push beyond it
  /// goes out over the following passes, member after member, each the newest list: a lobby whose rooms
  /// change often costs this much and no more, and no pass holds the sockets long for the rooms' traffic.
  size_t roomListBytesPerSecond = 8u << 20;
  /// Bytes of room lists one pass may send beyond the rate's share (a list goes out whole even when larger):
  /// after a quiet while a list of any size goes at once, and a pass hands the sockets at most about two.
  size_t roomListBurstBytes = 64u << 10;
  /// Seconds a connection may stay without a handshake before it is dropped.
  double handshakeTimeout = 10.0;
  /// Seconds a handshaken connection may stay in no room and no lobby before it is dropped (0: forever).
  double idleTimeout = 60.0;
  /// Connections the server takes; a connection beyond is told ServerFull and closed (0: no limit).
  size_t maxConnections = 4000;
  /// Connections the server takes from one IPv4 address (many players may share one behind a NAT; 0: no
  /// limit); one beyond is told AddressLimit and closed.
  size_t maxConnectionsPerAddress = 32;
  /// Bytes queued to one connection and not yet taken by it (sent and unacknowledged, or waiting) before it
  /// is dropped as a slow consumer and its queue freed (0: no bound). Above the largest burst a join sends
  /// (its room, at most 64 KiB, and its buffer, at most 1 MiB).
  size_t maxQueuedBytes = 2u << 20;
  /// Seconds a peer may leave a reliable packet or keep-alive unacknowledged before the server counts it as
  /// gone (the client's transports have their own, of the same default).
  double peerTimeout = kDefaultPeerTimeout;
};

}  // namespace Net
