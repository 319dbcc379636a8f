#pragma once

namespace Net {

/// Initialises ENet once per process (thread-safe); false if it could not be initialised.
bool EnsureEnetInitialized();

/// The disconnect code a side sends when it closes on purpose (as opposed to a timeout).
inline constexpr unsigned kEnetCloseCode = 1;

}  // namespace Net
