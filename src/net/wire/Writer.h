#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/wire/WireError.h"

namespace Net {

/// Appends little-endian fields to a byte buffer. Like Reader it keeps the first failure (a string, array
/// or message over its limit), so an encoder writes everything and checks Ok() once.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(&out) {}
  /// A writer that only counts (and checks the limits): the size of an encoding without making it.
  Writer() = default;

  void U8(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v);
  void F64(double v);
  void Bool(bool v) { U8(v ? 1 : 0); }
  /// u16 length then bytes; refused beyond `maxBytes`.
  void Str(std::string_view s, size_t maxBytes, const char* what);
  void Bytes(std::span<const uint8_t> bytes);
  /// An element count (u16), refused beyond `maxCount`.
  void Count(size_t n, size_t maxCount, const char* what);

  void Fail(WireFailure reason, std::string detail);
  bool Ok() const { return !error_; }
  const std::optional<WireError>& Error() const { return error_; }
  /// Bytes written (or counted) by this writer.
  size_t Written() const { return written_; }

 private:
  void Put(const uint8_t* bytes, size_t n);

  std::vector<uint8_t>* out_ = nullptr;
  size_t written_ = 0;
  std::optional<WireError> error_;
};

}  // namespace Net
