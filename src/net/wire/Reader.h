#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "net/wire/WireError.h"

namespace Net {

/// Reads little-endian fields from a byte span. The first failure sticks: every later read returns a
/// zero value and leaves the error as it was, so a decoder reads a whole message and checks Ok() once.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int32_t I32();
  float F32();
  double F64();
  bool Bool();
  /// A string: u16 length then bytes; refused beyond `maxBytes`.
  std::string Str(size_t maxBytes, const char* what);
  /// `n` raw bytes (a view into the input).
  std::span<const uint8_t> Bytes(size_t n, const char* what);
  /// An element count (u16), refused beyond `maxCount` or when `minElementBytes` per element cannot fit in
  /// the remaining input (so no container is ever sized by a count the input cannot back).
  size_t Count(size_t maxCount, size_t minElementBytes, const char* what);

  /// Records a failure unless one is already recorded.
  void Fail(WireFailure reason, std::string detail);

  bool Ok() const { return !error_; }
  const std::optional<WireError>& Error() const { return error_; }
  size_t Remaining() const { return data_.size() - pos_; }

 private:
  bool Need(size_t n, const char* what);

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  std::optional<WireError> error_;
};

}  // namespace Net
