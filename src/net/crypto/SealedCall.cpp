/*
 * Converts a remote call's method and arguments to sealable bytes and back, and builds the
 * contexts that sealing and opening must reproduce identically.
 */
#include "net/crypto/SealedCall.h"

#include "net/wire/Fields.h"

namespace Net::SealedCall {

std::vector<uint8_t> Encode(const std::string& method, const ValueArray& args) {
  std::vector<uint8_t> out;
  Writer w(out);
  Field::Name::Write(w, method);
  Field::Values::Write(w, args);
  // A failed write may leave partial bytes in the buffer, so they are dropped.
  if (!w.Ok()) out.clear();
  return out;
}

std::optional<Plain> Decode(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  Plain plain;
  plain.method = Field::Name::Read(r);
  plain.args = Field::Values::Read(r);
  // Leftover bytes are refused too, even when both fields read well.
  if (!r.Ok() || r.Remaining() != 0) return std::nullopt;
  return plain;
}

std::vector<uint8_t> ContextToServer(int32_t viewId, RpcTarget target) {
  std::vector<uint8_t> out;
  Writer w(out);
  // The leading letter keeps the two directions' contexts distinct.
  w.U8('S');
  w.I32(viewId);
  w.U8(static_cast<uint8_t>(target));
  return out;
}

std::vector<uint8_t> ContextToClient(int32_t sender, int32_t viewId) {
  std::vector<uint8_t> out;
  Writer w(out);
  w.U8('C');
  w.I32(sender);
  w.I32(viewId);
  return out;
}

}  // namespace Net::SealedCall
