#pragma once
// Keys of one client-server session: an X25519 key exchange (crypto_kx) at connection, then
// XChaCha20-Poly1305 sealing with a random nonce per message. A sealed payload is nonce || ciphertext.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Net {

class SessionCrypto {
 public:
  using PublicKey = std::array<uint8_t, 32>;

  /// No keys yet: the key pair is made when first needed, so a connection that never says Hello costs no
  /// key generation.
  SessionCrypto();
  ~SessionCrypto();
  SessionCrypto(const SessionCrypto&) = delete;
  SessionCrypto& operator=(const SessionCrypto&) = delete;

  /// This side's public key (the key pair is made on the first call).
  const PublicKey& OwnPublicKey();
  /// Derives the session keys from the peer's public key; false if the key is unusable.
  bool DeriveAsClient(const PublicKey& serverKey);
  bool DeriveAsServer(const PublicKey& clientKey);
  bool Ready() const { return ready_; }

  /// Seals `plain` for the peer, binding `context` (authenticated, not sent). Empty when not Ready().
  std::vector<uint8_t> Seal(std::span<const uint8_t> plain, std::span<const uint8_t> context) const;
  /// Opens a payload the peer sealed; nullopt if it was tampered with, truncated or sealed with other keys.
  std::optional<std::vector<uint8_t>> Open(std::span<const uint8_t> sealed, std::span<const uint8_t> context) const;

 private:
  PublicKey publicKey_{};
  std::array<uint8_t, 32> secretKey_{};
  std::array<uint8_t, 32> rx_{};
  std::array<uint8_t, 32> tx_{};
  bool haveKeyPair_ = false;
  bool ready_ = false;
};

}  // namespace Net
