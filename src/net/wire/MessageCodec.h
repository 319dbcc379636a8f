#pragma once
// Encoding and decoding of whole messages (one message per packet).

#include <span>
#include <vector>

#include "base/Result.h"
#include "net/wire/Messages.h"

namespace Net::MessageCodec {

/// Appends the encoding of `message` to `out`; refused (and `out` restored) when a field is over its limit.
/// The result holds the number of bytes appended.
Base::Result<size_t, WireError> Encode(const Msg::ClientMessage& message, std::vector<uint8_t>& out);
Base::Result<size_t, WireError> Encode(const Msg::ServerMessage& message, std::vector<uint8_t>& out);

/// Convenience: the encoding in a fresh buffer.
template <class M>
Base::Result<std::vector<uint8_t>, WireError> EncodeToBytes(const M& message);

/// Decodes one whole packet. Never reads outside `bytes`; any malformed input yields a WireError.
Base::Result<Msg::ClientMessage, WireError> DecodeClient(std::span<const uint8_t> bytes);
Base::Result<Msg::ServerMessage, WireError> DecodeServer(std::span<const uint8_t> bytes);

/// The id byte that a message of this variant alternative encodes with.
uint8_t IdOf(const Msg::ClientMessage& message);
uint8_t IdOf(const Msg::ServerMessage& message);

}  // namespace Net::MessageCodec
