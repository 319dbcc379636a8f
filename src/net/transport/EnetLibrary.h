#pragma once

namespace Net {

/// Initialises ENet once per process (thread-safe); false if it could not be initialised.
bool EnsureEnetInitialized();

/// The disconnect code a side sends when it closes on purpose (as opposed to a timeout).
inline constexpr unsigned kEnetCloseCode = 1;
/// The disconnect code the server sends a peer it drops for not taking what was queued to it.
inline constexpr unsigned kEnetSlowConsumerCode = 2;

/// Applies `seconds` as the peer's timeout: it is gone once a reliable packet (or a keep-alive, sent every
/// half second when nothing else is in flight) has been unacknowledged that long.
void SetEnetPeerTimeout(struct _ENetPeer* peer, double seconds);

}  // namespace Net
