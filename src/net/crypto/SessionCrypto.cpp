/*
 * Creates a key pair on demand, derives one key per direction from the peer's public key, then
 * seals and opens payloads with them. One end must derive as client and the other as server, so
 * that each side's tx_ equals the other's rx_. Until a derivation succeeds, Seal returns an empty
 * vector and Open returns nullopt.
 */
#include "net/crypto/SessionCrypto.h"

#include <sodium.h>

#include <cstdlib>

namespace Net {

namespace {

void EnsureSodium() {
  // sodium_init is idempotent and thread-safe; it fails only without a usable random source.
  if (sodium_init() < 0) std::abort();
}

}  // namespace

SessionCrypto::SessionCrypto() = default;

const SessionCrypto::PublicKey& SessionCrypto::OwnPublicKey() {
  if (!haveKeyPair_) {
    EnsureSodium();
    crypto_kx_keypair(publicKey_.data(), secretKey_.data());
    haveKeyPair_ = true;
  }
  return publicKey_;
}

SessionCrypto::~SessionCrypto() {
  // An ordinary fill before destruction could be optimised away; sodium_memzero is not.
  sodium_memzero(secretKey_.data(), secretKey_.size());
  sodium_memzero(rx_.data(), rx_.size());
  sodium_memzero(tx_.data(), tx_.size());
}

bool SessionCrypto::DeriveAsClient(const PublicKey& serverKey) {
  // OwnPublicKey() fills secretKey_ while the arguments are evaluated, before the exchange reads
  // it, so no earlier call is needed.
  ready_ = crypto_kx_client_session_keys(rx_.data(), tx_.data(), OwnPublicKey().data(), secretKey_.data(),
                                         serverKey.data()) == 0;
  return ready_;
}

bool SessionCrypto::DeriveAsServer(const PublicKey& clientKey) {
  ready_ = crypto_kx_server_session_keys(rx_.data(), tx_.data(), OwnPublicKey().data(), secretKey_.data(),
                                         clientKey.data()) == 0;
  return ready_;
}

std::vector<uint8_t> SessionCrypto::Seal(std::span<const uint8_t> plain, std::span<const uint8_t> context) const {
  if (!ready_) return {};
  constexpr size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  // Room for nonce, ciphertext and tag: 10 plain bytes give 24 + 10 + 16 = 50.
  std::vector<uint8_t> out(kNonce + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
  // tx_ serves every message, so each needs a fresh nonce; reusing one would break the encryption.
  randombytes_buf(out.data(), kNonce);
  unsigned long long length = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + kNonce, &length, plain.data(), plain.size(),
                                             context.data(), context.size(), nullptr, out.data(), tx_.data());
  out.resize(kNonce + length);
  return out;
}

std::optional<std::vector<uint8_t>> SessionCrypto::Open(std::span<const uint8_t> sealed,
                                                        std::span<const uint8_t> context) const {
  constexpr size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  constexpr size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  // The length check also keeps the subtraction below from wrapping; exactly 40 bytes is a valid
  // empty message.
  if (!ready_ || sealed.size() < kNonce + kTag) return std::nullopt;
  std::vector<uint8_t> plain(sealed.size() - kNonce - kTag);
  unsigned long long length = 0;
  // The tag covers the context as well, so a differing context fails here just like altered
  // ciphertext.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &length, nullptr, sealed.data() + kNonce,
                                                 sealed.size() - kNonce, context.data(), context.size(),
                                                 sealed.data(), rx_.data()) != 0) {
    return std::nullopt;
  }
  plain.resize(length);
  return plain;
}

}  // namespace Net
