#pragma once
// What an encrypted remote call seals: the method name and the arguments, encoded as in an Rpc message.
// The authenticated context binds the sealed bytes to the call's routing fields, so a sealed payload
// cannot be replayed on another view, target or sender.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/wire/Protocol.h"
#include "net/wire/Value.h"

namespace Net::SealedCall {

struct Plain {
  std::string method;
  ValueArray args;
};

/// Encodes method and arguments; empty when over the wire limits.
std::vector<uint8_t> Encode(const std::string& method, const ValueArray& args);
/// Decodes what Encode produced; nullopt for anything else.
std::optional<Plain> Decode(std::span<const uint8_t> bytes);

/// Context of a call sealed by a client for the server.
std::vector<uint8_t> ContextToServer(int32_t viewId, RpcTarget target);
/// Context of a call sealed by the server for one receiver.
std::vector<uint8_t> ContextToClient(int32_t sender, int32_t viewId);

}  // namespace Net::SealedCall
